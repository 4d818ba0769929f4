# Command stream and driver configuration record of the ZPL driver core.
list(APPEND ZPL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ExtModelView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extstream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtConfigFields.cpp)
