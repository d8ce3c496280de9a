# One benchmark run at its smallest size, so that a benchmark that no longer
# runs is seen by the test command. No figure is judged: the run passes when
# the program ends normally (0, or 1 for a figure past its bar) after
# printing its last figure.
#
#   cmake -DPROGRAM=<file> "-DARGS=<arg|...>" "-DFIGURE=<regex>" -P smoke.cmake

if(NOT PROGRAM OR NOT FIGURE)
  message(FATAL_ERROR "smoke.cmake: PROGRAM and FIGURE are required")
endif()
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}")
if(err)
  message("${err}")
endif()
if(NOT status STREQUAL "0" AND NOT status STREQUAL "1")
  message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
if(NOT out MATCHES "${FIGURE}")
  message(FATAL_ERROR "${PROGRAM} did not print its figure (${FIGURE})")
endif()
