# The layer check itself, run over a small tree with two upward includes, one in each form, and
# includes that are allowed, and a race logic file with planted waits beside a window file that
# may wait: it must fail and name exactly the two includes and the three waits.
#   cmake -DCHECK=<CheckLayers.cmake> -DTREE=<tree> -P CheckLayersTest.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} "-DBASE=kit;model" "-DORDER=race"
                -P ${CHECK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed a tree with upward includes:\n${output}")
endif()
foreach(expected "src/kit/Upward.h:1: \"kit\" may not include \"race\""
                 "src/model/Upward.cpp:1: \"model\" may not include \"race\""
                 "src/race/PlantedWait.cpp:6: race logic may not call \"WaitOnClock\""
                 "src/race/PlantedWait.cpp:8: race logic may not call \"TWaitBox\""
                 "src/race/PlantedWait.cpp:9: race logic may not call \"processEvents\""
                 "3 call(s) run a loop or a window inside race logic"
                 "2 include(s) break the layers")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Missing from the layer check's output: ${expected}\n${output}")
  endif()
endforeach()
foreach(unexpected "PlantedWait.cpp:3:" "PlantedWait.cpp:7:" "PlantedForm.cpp")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The layer check named what it should not: ${unexpected}\n${output}")
  endif()
endforeach()

# Then over a tree whose includes are sound, where a race routine asks the operator in two ways
# of its own beside a race window that may: it must fail on the routine's two calls alone.
#   -DRACE_TREE=<tree>
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${RACE_TREE} "-DBASE=kit;model" "-DORDER=race"
                -P ${CHECK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed a race routine that asks on its own:\n${output}")
endif()
foreach(expected "src/race/Planted.cpp:5: race logic may not call \"PopupAskYesNo\""
                 "src/race/Planted.cpp:7: race logic may not call \"ShowModal\""
                 "2 call(s) run a loop or a window inside race logic")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Missing from the layer check's output: ${expected}\n${output}")
  endif()
endforeach()
# The window file and the comment are let be, and no include is at fault.
foreach(unexpected "PlantedForm.cpp" "Planted.cpp:2:" "Planted.cpp:3:" "break the layers")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The layer check named what it should let be: ${unexpected}\n${output}")
  endif()
endforeach()
