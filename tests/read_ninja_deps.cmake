# The headers the compiler recorded, as "ninja -t deps" prints them, for the
# checks that read them: from -DDEPS=<file> (the checks' own fixtures), or
# from -DNINJA, -DBUILD and -DOBJECTS=<file of object paths> of a build.
# The out variable gets the list of its lines.
#   fiscal_read_ninja_deps(<script name for the messages> <out variable>)
function(fiscal_read_ninja_deps script out)
  if(DEPS)
    file(READ ${DEPS} _deps)
  elseif(NINJA AND BUILD AND OBJECTS)
    file(STRINGS ${OBJECTS} _objects)
    if(NOT _objects)
      message(FATAL_ERROR "${OBJECTS} names no object: nothing was checked")
    endif()
    set(_names "")
    foreach(_object IN LISTS _objects)
      file(RELATIVE_PATH _name ${BUILD} ${_object})
      list(APPEND _names ${_name})
    endforeach()
    execute_process(COMMAND ${NINJA} -C ${BUILD} -t deps ${_names}
      OUTPUT_VARIABLE _deps ERROR_VARIABLE _errors RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "${NINJA} -t deps failed: ${_errors}")
    endif()
  else()
    message(FATAL_ERROR "${script}: DEPS, or NINJA, BUILD and OBJECTS, are required")
  endif()
  # One line per entry; a list separator in a path would split it.
  string(REPLACE ";" "\\;" _deps "${_deps}")
  string(REPLACE "\n" ";" _lines "${_deps}")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()
