# The tests of the Windows build, cross-built and run under wine: GoogleTest
# from Debian's sources (/usr/src/googletest), compiled with the same
# toolchain, and wine as the emulator that runs every test program.
set(LOGWRIGHT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${LOGWRIGHT_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "logwright: GoogleTest's sources are missing in ${LOGWRIGHT_GOOGLETEST_SOURCE}; "
                      "install them with: sudo apt-get install -y googletest")
endif()
find_program(WINE_PROGRAM NAMES wine wine64)
if(NOT WINE_PROGRAM)
  message(FATAL_ERROR "logwright: wine is missing; install it with: sudo apt-get install -y wine wine64")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${LOGWRIGHT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not ours to warn about.
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
foreach(target gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${target})
    add_library(GTest::${target} ALIAS ${target})
  endif()
endforeach()

# Every run under wine goes through one script: a prefix of this build's own
# (never the user's ~/.wine), no debugging chatter, and a time limit.
set(LOGWRIGHT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The prefix is made once per build, before the first test program runs (the
# test lists are read from the programs as soon as they are linked).
add_custom_command(
  OUTPUT ${LOGWRIGHT_WINEPREFIX}/.logwright-ready
  COMMAND ${CMAKE_BINARY_DIR}/wine-run --init
  COMMAND ${CMAKE_COMMAND} -E touch ${LOGWRIGHT_WINEPREFIX}/.logwright-ready
  COMMENT "Making the wine prefix for the tests"
  VERBATIM)
add_custom_target(logwright_wine_prefix DEPENDS ${LOGWRIGHT_WINEPREFIX}/.logwright-ready)
add_dependencies(gtest logwright_wine_prefix)
