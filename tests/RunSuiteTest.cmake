# The suite runner itself, in a folder of its own: a program that leaves a file in its working
# folder (a hidden one too) fails the run and each file is named; one that leaves nothing passes
# and its working folder goes; a program's own failure keeps its code.
#   cmake -DRUNNER=<RunSuite.sh> -DWORK=<folder> -P RunSuiteTest.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/leaves.sh" "#!/bin/sh\necho left > report.html\necho left > .lock\n")
file(WRITE "${WORK}/clean.sh" "#!/bin/sh\necho '[  PASSED  ] 1 test.'\n")
file(WRITE "${WORK}/fails.sh" "#!/bin/sh\necho left > report.html\nexit 3\n")
file(CHMOD "${WORK}/leaves.sh" "${WORK}/clean.sh" "${WORK}/fails.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${RUNNER} "${WORK}/leaves.sh" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR result EQUAL 77)
  message(FATAL_ERROR "A run that left a file passed (${result}):\n${output}")
endif()
if(NOT output MATCHES "the tests left these in their working folder [^\n]*suite-work\\.[^\n]*:\n  \\.lock\n  report\\.html")
  message(FATAL_ERROR "The files left are not named:\n${output}")
endif()

execute_process(COMMAND ${RUNNER} "${WORK}/fails.sh" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 3)
  message(FATAL_ERROR "A failing run that left a file answered ${result}, not its own 3:\n${output}")
endif()
if(NOT output MATCHES "the tests left these in their working folder [^\n]*:\n  report\\.html")
  message(FATAL_ERROR "The file a failing run left is not named:\n${output}")
endif()

file(GLOB before "${WORK}/suite-work.*")
execute_process(COMMAND ${RUNNER} "${WORK}/clean.sh" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB after "${WORK}/suite-work.*")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "A clean run failed (${result}):\n${output}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "A clean run left its working folder: ${after}")
endif()
file(REMOVE_RECURSE "${WORK}")
