# The file-level name check itself, run over a small tree with eleven planted clashes (a function
# in an anonymous namespace against a static one, a constant against a namespace-scope const, an
# unscoped enum's value against another's, at the top and in a named namespace, a function in
# anonymous namespaces inside one named namespace, a struct and an enum defined at the top in two
# files, an enum and a struct defined twice in a named namespace, a [[maybe_unused]] const against
# another, a function in an anonymous namespace against one another file defines for all) and
# names that are not clashes: it must fail and name exactly the eleven.
#   cmake -DPYTHON=<python3> -DCHECK=<CheckFileNames.py> -DTREE=<tree> -P CheckFileNamesTest.cmake
execute_process(COMMAND ${PYTHON} ${CHECK} planted=${TREE}/one,${TREE}/two
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The file-level name check passed a tree with clashes:\n${output}")
endif()
foreach(expected "planted: \"Helper\" is defined at file level in 2 files"
                 "planted: \"Width\" is defined at file level in 2 files"
                 "planted: \"Price\" is defined at file level in 2 files"
                 "planted: \"Ledger::Balance\" is defined at file level in 2 files"
                 "planted: \"Shelf::Bin\" is defined at file level in 2 files"
                 "planted: \"Shelf::TBin\" is defined at file level in 2 files"
                 "planted: \"TLine\" is defined at file level in 2 files"
                 "planted: \"TMood\" is defined at file level in 2 files"
                 "planted: \"Ledger::TEntry\" is defined at file level in 2 files"
                 "planted: \"Margin\" is defined at file level in 2 files"
                 "planted: \"NextRow\" is defined at file level in ${TREE}/one/First.cpp:8 and for all in ${TREE}/two/Second.cpp:7"
                 "11 file-level name(s) clash with a name of another file of their target")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Missing from the file-level name check's output: ${expected}\n${output}")
  endif()
endforeach()
foreach(unexpected "OnlyHere" "Exported" "TFirst" "Quantity" "Left" "Rows" "Count" "TPart" "TForward")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The file-level name check named ${unexpected}:\n${output}")
  endif()
endforeach()
