# Trace files, system and registry helpers, the UDP socket (and the clock and program path
# they share).
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/XClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModulePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XTrace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWinHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRegHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XUdpSocket.cpp)
list(APPEND FOUNDATION_LIBS mfc_containers ws2_32 shell32 advapi32)
