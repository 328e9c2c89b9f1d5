# The layer check itself, run over small planted trees: it must fail and name exactly what was
# planted.
#   cmake -DCHECK=<CheckLayers.cmake> -DTREE=<tree> -P CheckLayersTest.cmake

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

# Two upward includes, one in each form, beside includes that are allowed: the two alone.
expect_check_fails("${TREE}" "upward includes"
  EXPECTED "src/kit/Upward.h:1: \"kit\" may not include \"race\""
           "src/model/Upward.cpp:1: \"model\" may not include \"race\""
           "2 include(s) break the layers"
  UNEXPECTED "Downward.cpp")
