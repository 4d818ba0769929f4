# Tests of the foundation core and of the class-library containers it links.
suite_test(NAME foundation_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XStringW_test.cpp
  LIBS foundation)
