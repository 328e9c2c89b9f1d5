# The check that the files a change touches compile on their own, run over a small repository made
# here: a first commit (base/), a change on top of it (change/) and a file not committed yet
# (pending/). The change plants a file that uses a name without its header, a header that uses a
# class without including it, and files that compile, are no source, or lie under the fixtures; the
# base plants a file that does not compile either but is not touched. The check must fail and name
# exactly the change's two and the pending one.
#   cmake -DPYTHON=<python3> -DGIT=<git> -DCHECK=<CheckCompilesAlone.py> -DBUILD=<build folder>
#         -DLIKE=<a source file of the build> -DTREE=<tree> -DWORK=<folder to make the repository in>
#         -P CheckCompilesAloneTest.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_git)
  execute_process(COMMAND ${GIT} -c user.name=Check -c user.email=check@localhost -c commit.gpgsign=false
                          -c core.hooksPath=/dev/null ${ARGN}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed:\n${output}")
  endif()
endfunction()

# Copied whatever the files' times: file(COPY) leaves out a file whose copy has the same time,
# which a fresh clone gives a file of the base and its changed form alike.
function(copy_tree from)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_directory ${from} ${WORK} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "copying ${from} failed")
  endif()
endfunction()

run_git(init --quiet --initial-branch=work)
copy_tree(${TREE}/base)
run_git(add --all)
run_git(commit --quiet -m base)
copy_tree(${TREE}/change)
run_git(add --all)
run_git(commit --quiet -m change)
copy_tree(${TREE}/pending)

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TARVEX_CHANGE_BASE
                        ${PYTHON} ${CHECK} --build ${BUILD} --source ${WORK} --like ${LIKE} --jobs 2
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a change with files that do not compile on their own:\n${output}")
endif()
foreach(expected "(the last commit)"
                 "src/kit/Uses.cpp does not compile on its own"
                 "'ProvidedCount' was not declared in this scope"
                 "src/kit/Needs.h does not compile on its own"
                 "'QLabel' does not name a type"
                 "src/kit/Pending.cpp does not compile on its own"
                 "3 of 5 file(s) the change touches do not compile on their own")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Missing from the check's output: ${expected}\n${output}")
  endif()
endforeach()
foreach(unexpected "Untouched" "Sound.cpp" "Provider" "Planted.cpp" "Notes")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The check named what it should let be: ${unexpected}\n${output}")
  endif()
endforeach()
