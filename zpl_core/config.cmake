# The driver core's part that only the configuration module links: the printer information
# query, the printer file system, the status object and the protocol object, over the
# framework's configuration base.
add_library(zpl_core_config STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PrinterQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSystem_ZPL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommunicationInterface_ZPL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProtocolInterface_ZPL.cpp)
target_include_directories(zpl_core_config PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zpl_core_config PUBLIC zpl_core Pellmar_ConfigBase)
