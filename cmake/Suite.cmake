# Build rules shared by every folder of the suite.
#
# Every binary lands in ${CMAKE_BINARY_DIR}/bin beside the C++ runtime DLLs, so programs,
# plug-ins and tests start under wine (and on Windows) without a search path.

set(SUITE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# A compiler cache where the machine has one: worktrees of one clone share what they compiled
# (paths inside the source tree count relative to it). The compiler is given the very text the
# cache hashed: a source edited while it compiled would otherwise be stored under its old text
# and handed to every other worktree that still has that text.
find_program(SUITE_CCACHE ccache)
if(SUITE_CCACHE AND NOT DEFINED ENV{SUITE_NO_CCACHE})
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
               CCACHE_NOCPP2=1 ${SUITE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(SUITE_ARCH x86)
  set(SUITE_LIBGCC_DLL libgcc_s_dw2-1.dll)
else()
  set(SUITE_ARCH amd64)
  set(SUITE_LIBGCC_DLL libgcc_s_seh-1.dll)
endif()

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
add_compile_options(-Wall -Wextra -Werror=conditionally-supported)
# The framework layers exchange C++ objects and exceptions across DLLs: one shared runtime.
add_link_options(-shared-libgcc)

# The C++ runtime DLLs beside every binary.
set(SUITE_RUNTIME_DLLS
  /usr/lib/gcc/${SUITE_TRIPLET}/12-posix/libstdc++-6.dll
  /usr/lib/gcc/${SUITE_TRIPLET}/12-posix/${SUITE_LIBGCC_DLL}
  /usr/${SUITE_TRIPLET}/lib/libwinpthread-1.dll)
# Copied without their debug information: Debian's libstdc++-6.dll carries about 20 MB of it,
# which every process start maps (a fifth of a test program's start under wine).
file(MAKE_DIRECTORY ${SUITE_BIN_DIR})
set(runtime_copies)
foreach(dll ${SUITE_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  set(copy ${SUITE_BIN_DIR}/${name})
  if(NOT EXISTS ${copy} OR ${dll} IS_NEWER_THAN ${copy})
    execute_process(COMMAND ${CMAKE_STRIP} --strip-debug -o ${copy} ${dll} RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      file(COPY ${dll} DESTINATION ${SUITE_BIN_DIR})
    endif()
  endif()
  list(APPEND runtime_copies ${copy})
endforeach()
install(FILES ${runtime_copies} DESTINATION bin)

# RapidJSON through a folder that holds only rapidjson/, never the host's /usr/include.
set(SUITE_RAPIDJSON_DIR ${CMAKE_BINARY_DIR}/include-rapidjson)
file(MAKE_DIRECTORY ${SUITE_RAPIDJSON_DIR})
if(NOT EXISTS ${SUITE_RAPIDJSON_DIR}/rapidjson)
  file(CREATE_LINK /usr/include/rapidjson ${SUITE_RAPIDJSON_DIR}/rapidjson SYMBOLIC)
endif()
add_library(suite_rapidjson INTERFACE)
target_include_directories(suite_rapidjson SYSTEM INTERFACE ${SUITE_RAPIDJSON_DIR})

# zlib linked statically: Windows ships no zlib1.dll (wine has a builtin one that hides this).
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Tests start wine through scripts/wine, which keeps wine's processes off ctest's pipes.
set(SUITE_WINE64 ${CMAKE_SOURCE_DIR}/scripts/wine)
set(SUITE_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures)
set(SUITE_ARTIFACTS_DIR ${CMAKE_BINARY_DIR}/artifacts)

# suite_test(NAME n SOURCES ... [LIBS ...] [NETNS] [DISPLAY] [TIMEOUT s] [SHARDS k] [ARGS ...]
#            [NETNS_DRIVER script args...] [DRIVER script args...] [RESOURCE_LOCK name])
# One ctest entry per test program: every wine start costs a fraction of a second.
# NETNS tests broadcast or need a printer namespace: they run through scripts/netns-run as root
# (with a prefix of their own) and are left out, with a skip, where that is not possible.
# NETNS_SETS: groups of the NETNS_DRIVER scenario's printer sets, one ctest entry each.
# NETNS_DRIVER: a script (and its arguments) that netns-run runs in place of the program, as
# "script args... WINE PROGRAM ARGS..." (it starts fixtures in the namespaces, then the
# program); tests/fixtures/netns_driver.sh with a scenario serves every test.
# DRIVER: a script (and its arguments) that runs the program on the host the same way, with
# fixtures of its own (loopback printers, a prefix with pseudo-terminals), and ends them after;
# with DISPLAY it runs the display test so.
# DISPLAY: a window test; it gets an Xvfb display and a wine prefix of its own (NETNS: the
# namespace's prefix), so window tests run side by side and share nothing of the run's prefix.
# RESOURCE_LOCK: tests that share something of the run's prefix take turns.
# SHARDS: a long program (not NETNS) runs as k entries, NAME.shard_1 to NAME.shard_k, each
# running every k-th of its cases (googletest's sharding), so that its parts run side by side
# and each stays far inside its time-out when two suites share the machine.
# NAME_TESTS, in the caller's scope, lists the entries made, for properties of their own.
function(suite_test)
  cmake_parse_arguments(T "NETNS;DISPLAY" "NAME;TIMEOUT;RESOURCE_LOCK;SHARDS"
                        "SOURCES;LIBS;ARGS;NETNS_DRIVER;NETNS_SETS;DRIVER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock test_support_main)
  # Room beyond the longest ordinary test under the suite's load on a busy machine (under
  # 90 s); programs that start hundreds of wine processes say their own.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()  # shipping build: compiled and linked only
  endif()
  # A test still running shortly before its time-out says what it waits for.
  set(watch ${CMAKE_SOURCE_DIR}/scripts/hang-report ${T_TIMEOUT})
  set(environment "SUITE_FIXTURES=${SUITE_FIXTURES_DIR};SUITE_ARTIFACTS=${SUITE_ARTIFACTS_DIR};SUITE_SOURCE=${CMAKE_SOURCE_DIR}")
  set(tests ${T_NAME})
  if(T_NETNS)
    set(display_option)
    if(T_DISPLAY)
      set(display_option --display)
    endif()
    set(command ${watch} ${CMAKE_SOURCE_DIR}/scripts/netns-test ${display_option} ${T_NETNS_DRIVER}
                ${SUITE_WINE64} $<TARGET_FILE:${T_NAME}> ${T_ARGS})
    if(T_NETNS_SETS)
      # One entry per group of the driver's printer sets ("a,b"), each in namespaces of its
      # own, so that long scenarios run side by side: NAME.a runs sets a and b.
      set(tests)
      foreach(group ${T_NETNS_SETS})
        string(REGEX REPLACE ",.*" "" first ${group})
        add_test(NAME ${T_NAME}.${first} COMMAND ${command})
        set_tests_properties(${T_NAME}.${first} PROPERTIES ENVIRONMENT "NETNS_SETS=${group}")
        list(APPEND tests ${T_NAME}.${first})
      endforeach()
    else()
      add_test(NAME ${T_NAME} COMMAND ${command})
    endif()
    set_tests_properties(${tests} PROPERTIES LABELS netns SKIP_RETURN_CODE 77)
  else()
    if(T_DISPLAY)
      # A DRIVER's fixtures start around the display test.
      set(command ${watch} ${T_DRIVER} ${CMAKE_SOURCE_DIR}/scripts/display-test ${SUITE_WINE64} $<TARGET_FILE:${T_NAME}> ${T_ARGS})
    else()
      set(command ${watch} ${T_DRIVER} ${SUITE_WINE64} $<TARGET_FILE:${T_NAME}> ${T_ARGS})
    endif()
    if(T_SHARDS)
      set(tests)
      foreach(shard RANGE 1 ${T_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${T_NAME}.shard_${shard} COMMAND ${command})
        set_tests_properties(${T_NAME}.shard_${shard} PROPERTIES
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
        list(APPEND tests ${T_NAME}.shard_${shard})
      endforeach()
    else()
      add_test(NAME ${T_NAME} COMMAND ${command})
    endif()
  endif()
  foreach(test ${tests})
    set_property(TEST ${test} PROPERTY TIMEOUT ${T_TIMEOUT})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${environment})
    if(T_DISPLAY)
      set_property(TEST ${test} APPEND PROPERTY LABELS display)
    endif()
    if(T_RESOURCE_LOCK)
      set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
  endforeach()
  set(${T_NAME}_TESTS ${tests} PARENT_SCOPE)
endfunction()
