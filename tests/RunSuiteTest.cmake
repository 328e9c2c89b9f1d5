# The suite runner itself, in a folder of its own: a program that leaves a file in its working
# folder (a hidden one too) fails the run and each file is named; so does one that writes files
# into its home or XDG folders, which are the suite's own inside its working folder, never the
# user's; so does one that writes at the top of the file system (a watched folder of the test's
# stands for it), each new or changed name named; one that leaves nothing (or only empty folders in
# its home) passes and its working folder goes; a program's own failure keeps its code.
#   cmake -DRUNNER=<RunSuite.sh> -DWORK=<folder> -P RunSuiteTest.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/leaves.sh" "#!/bin/sh\necho left > report.html\necho left > .lock\n")
file(WRITE "${WORK}/clean.sh" "#!/bin/sh\necho '[  PASSED  ] 1 test.'\n")
file(WRITE "${WORK}/fails.sh" "#!/bin/sh\necho left > report.html\nexit 3\n")
# Writes where a tool started by a test would: its settings, cache and runtime files. A runner
# that gave it the user's own folders would see it pass: it never writes outside its working folder.
file(WRITE "${WORK}/writeshome.sh" "#!/bin/sh
for v in \"$HOME\" \"$XDG_CONFIG_HOME\" \"$XDG_CACHE_HOME\" \"$XDG_DATA_HOME\" \"$XDG_RUNTIME_DIR\"; do
  case \"$v\" in \"$(pwd)\"/*) ;; *) echo \"not the suite's own: '$v'\"; exit 0 ;; esac
done
mkdir -p \"$XDG_CONFIG_HOME/browser/Crash Reports\" \"$XDG_RUNTIME_DIR/dconf\" \"$XDG_CACHE_HOME/wm\"
echo left > \"$XDG_CONFIG_HOME/browser/Crash Reports/settings.dat\"
echo left > \"$XDG_RUNTIME_DIR/dconf/user\"
echo left > \"$XDG_CACHE_HOME/wm/wm.log\"
echo left > \"$XDG_DATA_HOME/recent\"
echo left > \"$HOME/.profile\"
")
# Tells where its home and XDG folders are, and what the runtime folder allows; leaves an empty
# folder there, as a sound library looking for its server does, which holds nothing to name.
file(WRITE "${WORK}/tellshome.sh" "#!/bin/sh
case \"$XDG_RUNTIME_DIR\" in \"$(pwd)\"/*) mkdir \"$XDG_RUNTIME_DIR/pulse\" ;; esac
for v in \"$HOME\" \"$XDG_CONFIG_HOME\" \"$XDG_CACHE_HOME\" \"$XDG_DATA_HOME\" \"$XDG_RUNTIME_DIR\"; do
  [ -d \"$v\" ] && echo \"folder $(cd \"$v\" && pwd)\" || echo \"missing $v\"
done
echo \"runtime $(stat -c %a \"$XDG_RUNTIME_DIR\")\"
echo \"working $(pwd)\"
echo '[  PASSED  ] 1 test.'
")
# Writes at the top of a watched folder that stands for the file system's root, as a path joined
# to an empty folder setting does: a new file and a new folder are named; a file already there,
# written over, is not (another process may be its writer).
file(MAKE_DIRECTORY "${WORK}/root/usr")
file(WRITE "${WORK}/root/Fastest Times01.dat" "before\n")
file(WRITE "${WORK}/root/untouched" "before\n")
file(WRITE "${WORK}/writesroot.sh" "#!/bin/sh
top=$TARVEX_PLANT_ROOT
[ -n \"$top\" ] || top=$TARVEX_WATCHED_ROOT
echo left > \"$top/Race Result01.dat\"
echo again > \"$top/Fastest Times01.dat\"
mkdir \"$top/Practice Sessions\"
echo '[  PASSED  ] 1 test.'
")
file(CHMOD "${WORK}/leaves.sh" "${WORK}/clean.sh" "${WORK}/fails.sh" "${WORK}/writeshome.sh" "${WORK}/tellshome.sh"
     "${WORK}/writesroot.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${CMAKE_COMMAND} -E env "TARVEX_WATCHED_ROOT=${WORK}/root" ${RUNNER} "${WORK}/writesroot.sh"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR result EQUAL 77)
  message(FATAL_ERROR "A run that wrote at the top of the file system passed (${result}):\n${output}")
endif()
if(NOT output MATCHES "appeared at the top of the file system \\([^\n]*/root\\)[^\n]*:\n  Practice Sessions\n  Race Result01\\.dat\n"
   OR output MATCHES "untouched|  usr|Fastest")
  message(FATAL_ERROR "What was written at the top is not named, or more is:\n${output}")
endif()
# Watching switched off: the same writes pass.
file(REMOVE "${WORK}/root/Race Result01.dat")
file(REMOVE_RECURSE "${WORK}/root/Practice Sessions")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TARVEX_WATCHED_ROOT=" "TARVEX_PLANT_ROOT=${WORK}/root" ${RUNNER} "${WORK}/writesroot.sh"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "With the watch switched off a run that wrote at the top failed (${result}):\n${output}")
endif()
file(REMOVE_RECURSE "${WORK}/root")

# Runs one of the scripts above through the runner: its code in result, all it printed in output.
macro(run_through_runner script)
  execute_process(COMMAND ${RUNNER} "${WORK}/${script}" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
endmacro()
# A run that leaves nothing passes and its working folder goes.
macro(expect_clean_run script what)
  run_through_runner(${script})
  file(GLOB after "${WORK}/suite-work.*")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "${what} left its working folder: ${after}")
  endif()
endmacro()

run_through_runner(leaves.sh)
if(result EQUAL 0 OR result EQUAL 77)
  message(FATAL_ERROR "A run that left a file passed (${result}):\n${output}")
endif()
if(NOT output MATCHES "the tests left these in their working folder [^\n]*suite-work\\.[^\n]*:\n  \\.lock\n  report\\.html")
  message(FATAL_ERROR "The files left are not named:\n${output}")
endif()

run_through_runner(fails.sh)
if(NOT result EQUAL 3)
  message(FATAL_ERROR "A failing run that left a file answered ${result}, not its own 3:\n${output}")
endif()
if(NOT output MATCHES "the tests left these in their working folder [^\n]*:\n  report\\.html")
  message(FATAL_ERROR "The file a failing run left is not named:\n${output}")
endif()

run_through_runner(writeshome.sh)
if(result EQUAL 0 OR result EQUAL 77)
  message(FATAL_ERROR "A run that wrote into its home passed (${result}):\n${output}")
endif()
if(output MATCHES "in their working folder")
  message(FATAL_ERROR "The home's files are blamed on the working folder:\n${output}")
endif()
foreach(file "\\.cache/wm/wm\\.log\n" "\\.config/browser/Crash Reports/settings\\.dat\n"
             "\\.local/share/recent\n" "\\.profile\n" "run/dconf/user\n")
  if(NOT output MATCHES "the tests left these in their home folder [^\n]*suite-work\\.[^\n]*:\n(  [^\n]*\n)*  ${file}")
    message(FATAL_ERROR "A file left in the home (${file}) is not named:\n${output}")
  endif()
endforeach()

file(GLOB before "${WORK}/suite-work.*")
expect_clean_run(tellshome.sh "A run that only looked at its home")
string(REGEX MATCH "working ([^\n]*)" working "${output}")
set(working "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "folder [^\n]*" folders "${output}")
list(LENGTH folders count)
if(output MATCHES "missing" OR NOT count EQUAL 5 OR NOT working MATCHES "/suite-work\\.")
  message(FATAL_ERROR "The home and XDG folders are not all made:\n${output}")
endif()
foreach(folder IN LISTS folders)
  string(FIND "${folder}" "folder ${working}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "A home or XDG folder is outside the working folder (${folder}):\n${output}")
  endif()
endforeach()
if(NOT output MATCHES "runtime 700\n")
  message(FATAL_ERROR "The runtime folder is open to others:\n${output}")
endif()

expect_clean_run(clean.sh "A clean run")
file(REMOVE_RECURSE "${WORK}")
