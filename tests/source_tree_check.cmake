# Fails when a build file, a test, a tool or a source names a path outside
# the source tree: a path climbing out of the top folder, the sibling folder
# the reference tables came from, or the folder holding the checkout written
# out. Prose (.md) may name them.
# usage: cmake -DROOT=<source tree> -P source_tree_check.cmake
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "ROOT must be the source tree")
endif()

# What is read: everything but the build folders inside the tree, the
# version control folder and the installations laid out by tools/start.sh.
file(GLOB _top RELATIVE "${ROOT}" "${ROOT}/*")
set(_files)
foreach(entry IN LISTS _top)
  if(entry MATCHES "^(\\.git|out)$" OR EXISTS "${ROOT}/${entry}/CMakeCache.txt")
    continue()
  endif()
  if(IS_DIRECTORY "${ROOT}/${entry}")
    file(GLOB_RECURSE _found "${ROOT}/${entry}/*")
    list(APPEND _files ${_found})
  else()
    list(APPEND _files "${ROOT}/${entry}")
  endif()
endforeach()

get_filename_component(_self "${CMAKE_CURRENT_LIST_FILE}" ABSOLUTE)
# The folder holding the checkout, written out: what lies beside the tree.
get_filename_component(_parent "${ROOT}" DIRECTORY)
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" _parent_pattern "${_parent}/")
set(_patterns
  "\\.\\./shared"                          # the sibling folder the tables came from
  "(CMAKE|PROJECT)_SOURCE_DIR}\"?/\\.\\."    # climbing out of the top folder
  "/work/shared")                        # where the tables came from, written out
# A checkout made straight into a temporary folder has no folder of its own
# beside it: the tests' own temporary files are named there by design.
if(NOT _parent MATCHES "^(/|/tmp|/var/tmp|)$")
  list(APPEND _patterns "${_parent_pattern}")
endif()
set(_faults)
foreach(file IN LISTS _files)
  get_filename_component(_abs "${file}" ABSOLUTE)
  if(_abs STREQUAL _self OR file MATCHES "\\.(md|fdb|png|jpg|ico|pdf)$")
    continue()
  endif()
  file(STRINGS "${file}" _lines ENCODING UTF-8)
  foreach(line IN LISTS _lines)
    foreach(pattern IN LISTS _patterns)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH _rel "${ROOT}" "${file}")
        list(APPEND _faults "${_rel}: ${CMAKE_MATCH_0}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_faults)
  list(JOIN _faults "\n" _text)
  message(FATAL_ERROR "Paths outside the source tree:\n${_text}")
endif()
message(STATUS "${_count} files read only inside the source tree")
