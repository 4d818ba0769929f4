# Tests of the command stream and the driver configuration record.
suite_test(NAME zpl_record_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extstream_test.cpp ${CMAKE_CURRENT_LIST_DIR}/extconfig_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ExtConfigFields_test.cpp
  LIBS zpl_core psapi)
