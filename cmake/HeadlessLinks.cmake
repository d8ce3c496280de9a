# The file generators and the engines run where no display exists (a test
# program, a server, a command line). fiscal_write_link_closures() writes,
# for each target named, every library it reaches through its links, one
# line "target: lib,lib,..."; tests/check_headless.cmake fails when a widget
# or GUI library is among them.

# Every library the target reaches, its own links and theirs, depth first.
function(_fiscal_link_closure target out)
  set(_seen "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    set(_libs "")
    if(TARGET ${_t})
      get_target_property(_type ${_t} TYPE)
      get_target_property(_ilibs ${_t} INTERFACE_LINK_LIBRARIES)
      if(_ilibs)
        list(APPEND _libs ${_ilibs})
      endif()
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_imported ${_t} IMPORTED)
        if(NOT _imported)
          get_target_property(_own ${_t} LINK_LIBRARIES)
          if(_own)
            list(APPEND _libs ${_own})
          endif()
        endif()
      endif()
    endif()
    foreach(_lib IN LISTS _libs)
      # A private link of a static library reads $<LINK_ONLY:lib>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
      if(_lib MATCHES "^\\$<" OR _lib STREQUAL "")
        continue()
      endif()
      if(NOT _lib IN_LIST _seen)
        list(APPEND _seen ${_lib})
        list(APPEND _todo ${_lib})
      endif()
    endforeach()
  endwhile()
  set(${out} "${_seen}" PARENT_SCOPE)
endfunction()

# fiscal_write_link_closures(<file> <targets...>): the targets of this build
# among those named.
function(fiscal_write_link_closures file)
  set(_lines "")
  foreach(_target IN LISTS ARGN)
    if(TARGET ${_target})
      _fiscal_link_closure(${_target} _closure)
      list(JOIN _closure "," _closure)
      string(APPEND _lines "${_target}: ${_closure}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${_lines}")
endfunction()
