# The layer check itself, run over small planted trees: it must fail and name exactly what was
# planted.
#   cmake -DCHECK=<CheckLayers.cmake> -DTREE=<tree> -DRACE_TREE=<tree> -P CheckLayersTest.cmake

# Runs the check over Tree, which must fail (Passed: what the tree holds, for the message when it
# does not), with every EXPECTED text in its output and none of the UNEXPECTED ones.
function(expect_check_fails tree passed)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXPECTED;UNEXPECTED")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DBASE=kit;model" "-DORDER=race"
                  -P ${CHECK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "The layer check passed a tree with ${passed}:\n${output}")
  endif()
  foreach(expected IN LISTS arg_EXPECTED)
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "Missing from the layer check's output: ${expected}\n${output}")
    endif()
  endforeach()
  foreach(unexpected IN LISTS arg_UNEXPECTED)
    string(FIND "${output}" "${unexpected}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The layer check named what it should let be: ${unexpected}\n${output}")
    endif()
  endforeach()
endfunction()

# Two upward includes, one in each form, and includes that are allowed, and a race logic file
# with planted waits beside a window file that may wait (and a comment that names a wait): the
# two includes and the three waits.
expect_check_fails("${TREE}" "upward includes"
  EXPECTED "src/kit/Upward.h:1: \"kit\" may not include \"race\""
           "src/model/Upward.cpp:1: \"model\" may not include \"race\""
           "src/race/PlantedWait.cpp:6: race logic may not call \"WaitOnClock\""
           "src/race/PlantedWait.cpp:8: race logic may not call \"TWaitBox\""
           "src/race/PlantedWait.cpp:9: race logic may not call \"processEvents\""
           "3 call(s) run a loop or a window inside race logic"
           "2 include(s) break the layers"
  UNEXPECTED "PlantedWait.cpp:3:" "PlantedWait.cpp:7:" "PlantedForm.cpp")

# Includes that are sound, where a race routine asks the operator in two ways of its own beside
# a race window that may: the routine's two calls alone (not the window file, not the comment,
# no include).
expect_check_fails("${RACE_TREE}" "a race routine that asks on its own"
  EXPECTED "src/race/Planted.cpp:5: race logic may not call \"PopupAskYesNo\""
           "src/race/Planted.cpp:7: race logic may not call \"ShowModal\""
           "2 call(s) run a loop or a window inside race logic"
  UNEXPECTED "PlantedForm.cpp" "Planted.cpp:2:" "Planted.cpp:3:" "break the layers")
