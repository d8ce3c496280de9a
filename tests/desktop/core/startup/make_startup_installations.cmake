# The installations the start-up tests run the program on, laid out once per
# test run by the install tool: ROOT/plain, and ROOT/demo with the Brovik
# demonstration; each gets the stand-in login library in Dll/.
#
#   cmake -DINSTALL=<fiscal-install> -DSTUB=<libHallox stand-in> -DROOT=<folder> -P make_startup_installations.cmake

file(REMOVE_RECURSE "${ROOT}")
set(ENV{FISCAL_SUPERVISOR_PASSWORD} "Primeira#1")
foreach(kind plain demo)
  set(options "")
  if(kind STREQUAL "demo")
    set(options --demo-brovik)
  endif()
  execute_process(COMMAND "${INSTALL}" ${options} "${ROOT}/${kind}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "fiscal-install ${options} ${ROOT}/${kind} ended with ${status}:\n${out}\n${err}")
  endif()
  file(COPY_FILE "${STUB}" "${ROOT}/${kind}/Dll/libHallox.so")
endforeach()
