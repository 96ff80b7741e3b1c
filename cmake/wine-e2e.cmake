# The Windows build's logwright.exe run under wine in tmux, with the same
# harness as this build's own end-to-end runs and beside them.
get_filename_component(LOGWRIGHT_WINDOWS_BUILD ${LOGWRIGHT_WINDOWS_EXE} DIRECTORY)
if(NOT EXISTS ${LOGWRIGHT_WINDOWS_BUILD}/wine-run)
  message(FATAL_ERROR "logwright: ${LOGWRIGHT_WINDOWS_BUILD}/wine-run is missing; "
                      "build the Windows tests first (make windows-tests-build)")
endif()
# The harness runs one program without arguments.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/logwright-under-wine CONTENT
  "#!/bin/sh\nexec '${LOGWRIGHT_WINDOWS_BUILD}/wine-run' '${LOGWRIGHT_WINDOWS_EXE}' \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/logwright-under-wine
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The console host's start, given up in a pane too small for it, with a
# console of its own (the cross-built tests otherwise run without one).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/console-start-under-wine CONTENT
  "#!/bin/sh\nexec '${LOGWRIGHT_WINDOWS_BUILD}/wine-run' '${LOGWRIGHT_WINDOWS_BUILD}/logwright_win32_tests.exe' --gtest_color=no --gtest_filter='ConsoleStart.*'\n")
file(CHMOD ${CMAKE_BINARY_DIR}/console-start-under-wine
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Another program under wine holding a file: hold_file NAME MARKER MILLISECONDS.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/hold-file-under-wine CONTENT
  "#!/bin/sh\nexec '${LOGWRIGHT_WINDOWS_BUILD}/wine-run' '${LOGWRIGHT_WINDOWS_BUILD}/logwright_hold_file.exe' \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/hold-file-under-wine
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_executable(logwright_wine_e2e tests/wine_e2e/wine_e2e_test.cpp)
target_link_libraries(logwright_wine_e2e PRIVATE logwright_e2e_support GTest::gtest_main)
target_compile_definitions(logwright_wine_e2e PRIVATE
  LOGWRIGHT_UNDER_WINE="${CMAKE_BINARY_DIR}/logwright-under-wine"
  CONSOLE_START_UNDER_WINE="${CMAKE_BINARY_DIR}/console-start-under-wine"
  HOLD_FILE_UNDER_WINE="${CMAKE_BINARY_DIR}/hold-file-under-wine")
add_dependencies(logwright_wine_e2e logwright)
gtest_discover_tests(logwright_wine_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 240 LABELS e2e
                     COST 30)
logwright_label_tests(logwright_wine_e2e e2e wine)
