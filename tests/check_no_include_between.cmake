# Fails when a source of one of two folders includes a header of the other,
# in either direction: the two stand side by side, and what both need lies
# below them. A header counts as the other folder's when it is written with
# the folder's path ("exchange/error_list.h") or when it lies inside it
# under the name written (the declarations include "common/...", "dms/..."
# from the folder itself).
#   cmake -DROOT=<tree> -DFIRST=<folder> -DSECOND=<folder> -P check_no_include_between.cmake
# The folders are given from ROOT, e.g. desktop/declarations and desktop/exchange.

if(NOT ROOT OR NOT FIRST OR NOT SECOND)
  message(FATAL_ERROR "check_no_include_between.cmake: ROOT, FIRST and SECOND are required")
endif()

# The problems of the sources under `from` that reach into `into`.
function(_includes_into from into out)
  get_filename_component(_name ${into} NAME)
  get_filename_component(_parent ${ROOT}/${into} DIRECTORY)
  file(GLOB_RECURSE _sources ${ROOT}/${from}/*.h ${ROOT}/${from}/*.cpp)
  set(_problems "")
  set(_count 0)
  foreach(_source IN LISTS _sources)
    math(EXPR _count "${_count} + 1")
    file(STRINGS ${_source} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH _shown ${ROOT} ${_source})
    foreach(_include IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" _header "${_include}")
      get_filename_component(_beside ${_source} DIRECTORY)
      if(EXISTS ${_beside}/${_header} AND NOT _header MATCHES "/")
        continue()  # a header beside the file itself
      endif()
      if(_header MATCHES "^${_name}/" AND EXISTS ${_parent}/${_header})
        list(APPEND _problems "${_shown}: \"${_header}\" is in ${into}")
      elseif(EXISTS ${ROOT}/${into}/${_header})
        list(APPEND _problems "${_shown}: \"${_header}\" is ${into}/${_header}")
      endif()
    endforeach()
  endforeach()
  if(_count EQUAL 0)
    list(APPEND _problems "${from} holds no source: nothing was checked")
  endif()
  set(${out} "${_problems}" PARENT_SCOPE)
endfunction()

_includes_into(${FIRST} ${SECOND} _down)
_includes_into(${SECOND} ${FIRST} _up)
set(_problems ${_down} ${_up})
if(_problems)
  list(JOIN _problems "\n  " _text)
  message(FATAL_ERROR "${FIRST} and ${SECOND} include each other's headers:\n  ${_text}")
endif()
message(STATUS "No include between ${FIRST} and ${SECOND}.")
