# Every folder of src/ that holds a file must be a layer of ARCHITECTURE.md's
# table: the layers' libraries glob their own folder only, so a folder
# without a row would be left out of the build without a word.
#
#   include(cmake/layer-folders.cmake) then logwright_check_layer_folders(ROOT)
#   cmake -DROOT=<tree> -P cmake/layer-folders.cmake   (the same check alone)
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(logwright_check_layer_folders root)
  file(STRINGS ${root}/ARCHITECTURE.md rows REGEX "^\\| `[^`]+` \\|")
  set(layers)
  foreach(row ${rows})
    string(REGEX REPLACE "^\\| `([^`]+)`.*" "\\1" layer "${row}")
    list(APPEND layers ${layer})
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root}/src ${root}/src/*)
  set(missing)
  foreach(file ${files})
    cmake_path(GET file PARENT_PATH dir)
    if(NOT dir STREQUAL "" AND NOT dir IN_LIST layers AND NOT dir IN_LIST missing)
      list(APPEND missing ${dir})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", src/" named)
    message(FATAL_ERROR "logwright: src/${named} has no row in the layer table of "
      "ARCHITECTURE.md, so no layer would build it; add its row and a logwright_layer line.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND ROOT)
  logwright_check_layer_folders(${ROOT})
endif()
