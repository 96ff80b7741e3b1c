# The exe's manifest (long paths, the Windows versions it is made for, the
# user's own rights) and its version information, compiled in with windres.
enable_language(RC)

file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE LOGWRIGHT_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT LOGWRIGHT_COPYRIGHT)
  message(FATAL_ERROR "logwright: LICENSE has no copyright line for the exe's version information")
endif()
# A double quote inside a resource string is written twice.
string(REPLACE "\"" "\"\"" LOGWRIGHT_COPYRIGHT "${LOGWRIGHT_COPYRIGHT}")
set(LOGWRIGHT_DESCRIPTION "Logwright: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
set(LOGWRIGHT_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(LOGWRIGHT_MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows/logwright.exe.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/logwright.rc.in ${CMAKE_BINARY_DIR}/logwright.rc
               @ONLY)
target_sources(logwright PRIVATE ${CMAKE_BINARY_DIR}/logwright.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/logwright.rc PROPERTIES
  OBJECT_DEPENDS ${LOGWRIGHT_MANIFEST})

# The console host's tests read them back from the built exe, as the
# system's own Properties page does.
if(TARGET logwright_win32_tests)
  target_link_libraries(logwright_win32_tests PRIVATE version)
  # The tests run under wine, which has the root of the build machine as Z:.
  target_compile_definitions(logwright_win32_tests PRIVATE
    LOGWRIGHT_EXE="Z:$<TARGET_FILE:logwright>" LOGWRIGHT_LICENSE="Z:${CMAKE_SOURCE_DIR}/LICENSE")
  add_dependencies(logwright_win32_tests logwright)
endif()
