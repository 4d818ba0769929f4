# Test support of the query and status tests: models from the fake printer's databases, and
# a scripted port with a clock of its own.
add_library(test_support_queries STATIC ${CMAKE_CURRENT_LIST_DIR}/query_test_support.cpp)
target_include_directories(test_support_queries PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_support_queries PUBLIC zpl_core_config test_support_main)
add_library(test_support_status STATIC ${CMAKE_CURRENT_LIST_DIR}/status_test_support.cpp)
target_include_directories(test_support_status PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_support_status PUBLIC zpl_core_config test_support_main)

# Tests of the information query and the printer file system, beside the fake printer's
# query listeners on loopback.
suite_test(NAME zpl_query_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterQuery_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileSystem_ZPL_test.cpp
  LIBS test_support_queries ws2_32
  DRIVER ${SUITE_FIXTURES_DIR}/with_fake_printer_queries)
# The status and protocol objects against a scripted port and a clock of their own.
suite_test(NAME zpl_status_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommunicationInterface_ZPL_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProtocolInterface_ZPL_test.cpp
  LIBS test_support_status test_support_queries ws2_32)
# The status and protocol objects through the port monitor, beside the fake printer's status
# sessions on loopback.
suite_test(NAME zpl_monitor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortMonitor_test.cpp
  LIBS test_support_status test_support_queries ws2_32
  DRIVER ${SUITE_FIXTURES_DIR}/with_fake_printer_status)
