# Tests of the trace files, system and registry helpers and the UDP socket on loopback; the
# broadcast round trip runs inside netns-run.
suite_test(NAME foundation_services_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XTrace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CWinHelper_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRegHelper_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XUdpSocket_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/services_test_util.cpp
  LIBS foundation)
suite_test(NAME foundation_netns_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XUdpSocket_netns_test.cpp
  LIBS foundation NETNS)
