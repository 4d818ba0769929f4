# Model questions and per-printer settings of the ZPL driver core.
list(APPEND ZPL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/extmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZplSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobDialect.cpp)
