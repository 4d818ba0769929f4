# Cross build for x86_64 Windows with mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SUITE_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${SUITE_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SUITE_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${SUITE_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# This build only runs the tests: the shipping build's optimisation without its debug
# information, which would double the time to compile and link.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG" CACHE STRING "")
