# Fails when the build of an installation (tools/start.sh: BUILD_TESTING off)
# would make anything of the tests or the benchmarks: an output under tests/
# or bench/, or a test template. It configures a build folder of its own and
# reads the build's list of outputs; with TARGETS it reads that list instead.
#   cmake -DSOURCE=<tree> -DBUILD=<new folder> -P check_start_targets.cmake
#   cmake -DTARGETS=<file of "output: rule" lines> -P check_start_targets.cmake
if(NOT TARGETS)
  if(NOT SOURCE OR NOT BUILD)
    message(FATAL_ERROR "check_start_targets.cmake: SOURCE and BUILD, or TARGETS, are required")
  endif()
  file(REMOVE_RECURSE ${BUILD})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja
                          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
                  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The installation's build does not configure:\n${errors}")
  endif()
  find_program(NINJA ninja REQUIRED)
  execute_process(COMMAND ${NINJA} -C ${BUILD} -t targets all
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja cannot list the outputs of ${BUILD}")
  endif()
  file(REMOVE_RECURSE ${BUILD})
else()
  file(READ ${TARGETS} listing)
endif()
string(REGEX MATCHALL "(^|\n)(tests|bench)/[^:\n]*: [A-Z_]*(LINKER|COMPILER)[^\n]*" made "${listing}")
string(REGEX MATCHALL "(^|\n)[^:\n]*test-templates/[^:\n]*: [^\n]*" templates "${listing}")
list(APPEND made ${templates})
if(made)
  list(TRANSFORM made STRIP)
  list(TRANSFORM made REPLACE ":.*" "")
  list(LENGTH made count)
  list(SUBLIST made 0 10 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "The installation's build makes ${count} outputs of the tests or benchmarks, such as:\n  ${shown}")
endif()
string(REGEX MATCHALL "\n[^:\n]*: [A-Z_]*LINKER" links "\n${listing}")
list(LENGTH links count)
message(STATUS "The installation's build links ${count} programs and libraries, none of the tests")
