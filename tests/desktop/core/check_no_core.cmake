# Fails when the library or program defines anything of the desktop core
# itself: the core's code reaches a loaded library through the core's
# shared libraries, never as a copy of its own. With -DREADELF=<readelf> it
# also fails when the file needs one of the core's shared libraries (a
# program that must not link the desktop at all).
#
# ALLOW, a regular expression, names the core's header-only pieces a
# library may instantiate for itself (an inline destructor, the type of an
# exception it throws): code without state of its own.
#
#   cmake -DNM=<nm> -DLIBRARY=<file> [-DREADELF=<readelf>] [-DALLOW=<regex>] -P check_no_core.cmake

cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} ${LIBRARY}: ${errors}")
endif()
# A symbol of the core's own: its name (or the vtable, typeinfo or guard of
# one of its names) starts in fiscal::core; a function of Hallox taking a
# core type is Hallox's.
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] (vtable for |typeinfo for |typeinfo name for |VTT for |guard variable for |non-virtual thunk to |virtual thunk to )?fiscal::core::[^\n]*" copies "${symbols}")
if(copies AND ALLOW)
  list(FILTER copies EXCLUDE REGEX "${ALLOW}")
endif()
if(copies)
  list(LENGTH copies count)
  string(REPLACE ";" "\n  " copies "${copies}")
  message(FATAL_ERROR "${LIBRARY} holds ${count} symbols of the desktop core:\n  ${copies}")
endif()
if(READELF)
  execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} ${LIBRARY} failed")
  endif()
  string(REGEX MATCHALL "\\[libcore_[^]]*\\]" needed "${dynamic}")
  if(needed)
    message(FATAL_ERROR "${LIBRARY} needs the desktop core's libraries: ${needed}")
  endif()
endif()
message(STATUS "${LIBRARY} holds nothing of the desktop core.")
