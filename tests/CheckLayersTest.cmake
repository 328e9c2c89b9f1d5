# The layer check itself, run over a small tree with two upward includes, one in each form, and
# includes that are allowed: it must fail and name exactly the two. Then over a tree whose
# includes are sound but whose race routine asks in two ways beside a race window that may: it
# must fail on the race routine's two calls alone.
#   cmake -DCHECK=<CheckLayers.cmake> -DTREE=<tree> -DRACE_TREE=<tree> -P CheckLayersTest.cmake
function(expect_check_fails tree)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DBASE=kit;model" "-DORDER=race"
                  -P ${CHECK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "The layer check passed ${tree}:\n${output}")
  endif()
  foreach(expected ${ARGN})
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "Missing from the layer check's output: ${expected}\n${output}")
    endif()
  endforeach()
  set(output "${output}" PARENT_SCOPE)
endfunction()

expect_check_fails(${TREE}
                   "src/kit/Upward.h:1: \"kit\" may not include \"race\""
                   "src/model/Upward.cpp:1: \"model\" may not include \"race\""
                   "2 include(s) break the layers")

expect_check_fails(${RACE_TREE}
                   "src/race/Planted.cpp:5: race logic calls \"PopupAskYesNo\""
                   "src/race/Planted.cpp:7: race logic calls \"ShowModal\""
                   "2 call(s) in race logic open a window or wait")
# The window file and the comment are let be, and no include is at fault.
foreach(unexpected "PlantedForm.cpp" "Planted.cpp:2:" "Planted.cpp:3:" "break the layers")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The layer check named what it should let be: ${unexpected}\n${output}")
  endif()
endforeach()
