# Tests of the information query and the printer file system, beside the fake printer's
# query listeners on loopback.
suite_test(NAME zpl_query_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterQuery_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileSystem_ZPL_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/query_test_support.cpp
  LIBS zpl_core_config ws2_32
  DRIVER ${SUITE_FIXTURES_DIR}/with_fake_printer_queries)
# The status and protocol objects against a scripted port and a clock of their own.
suite_test(NAME zpl_status_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommunicationInterface_ZPL_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProtocolInterface_ZPL_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/status_test_support.cpp
          ${CMAKE_CURRENT_LIST_DIR}/query_test_support.cpp
  LIBS zpl_core_config ws2_32)
# The status and protocol objects through the port monitor, beside the fake printer's status
# sessions on loopback.
suite_test(NAME zpl_monitor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortMonitor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/status_test_support.cpp
          ${CMAKE_CURRENT_LIST_DIR}/query_test_support.cpp
  LIBS zpl_core_config ws2_32
  DRIVER ${SUITE_FIXTURES_DIR}/with_fake_printer_status)
