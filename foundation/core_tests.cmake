# Tests of the foundation core and of the class-library containers it links.
suite_test(NAME foundation_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XStringW_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XStringWList_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CQVMQueue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XThread_test.cpp
    ${CMAKE_SOURCE_DIR}/outside/mfc_subset/containers/containers_test.cpp
  LIBS foundation)
