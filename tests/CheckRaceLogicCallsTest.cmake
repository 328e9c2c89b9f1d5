# The race logic check itself, run over a planted tree: its files are compiled here with the race
# logic's own include folders and definitions, and the check must fail on the objects and name
# every planted call by its line.
#   cmake -DCHECK=<CheckRaceLogicCalls.cmake> -DTREE=<tree> -DWORK=<folder> -DCXX=<compiler> -DNM=<nm>
#         -DINCLUDES=<file> -DDEFINITIONS=<file> -P CheckRaceLogicCallsTest.cmake
cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(STRINGS "${INCLUDES}" include_folders)
file(STRINGS "${DEFINITIONS}" definitions)
list(TRANSFORM include_folders PREPEND "-I")
list(TRANSFORM definitions PREPEND "-D")

# Line tables only and no optimisation: enough for the check to name the lines, at little cost;
# DWARF 4, as the race logic is built, so that nm names a header's line by its own file.
file(GLOB planted RELATIVE "${TREE}" "${TREE}/race/*.cpp")
set(objects "")
foreach(source IN LISTS planted)
  string(REPLACE "/" "_" object "${source}.o")
  execute_process(COMMAND ${CXX} -std=c++20 -fPIC -O0 -g1 -gdwarf-4 "-I${TREE}" ${include_folders} ${definitions}
                          -c "${TREE}/${source}" -o "${WORK}/${object}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The planted ${source} does not compile:\n${errors}")
  endif()
  string(APPEND objects "${WORK}/${object}\n")
endforeach()
file(WRITE "${WORK}/objects.txt" "${objects}")

execute_process(COMMAND ${CMAKE_COMMAND} -DOBJECTS=${WORK}/objects.txt -DNM=${NM} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The race logic check passed race logic that waits and opens windows:\n${output}")
endif()

# Each planted call, by the line that makes it.
set(EXPECTED
    "race/PlantedBoxes.cpp:13: race logic calls \"QEventLoop::exec("
    "race/PlantedBoxes.cpp:14: race logic calls \"QMessageBox::QMessageBox("
    "race/PlantedBoxes.cpp:14: race logic calls \"QDialog::exec("
    "race/PlantedBoxes.cpp:15: race logic calls \"QMessageBox::question("
    "race/PlantedBoxes.cpp:16: race logic calls \"QInputDialog::getInt("
    # The dialog made here (its exec, a virtual call through the pointer, names no symbol).
    "race/PlantedBoxes.cpp:17: race logic calls \"QDialog::QDialog("
    "race/PlantedBoxes.cpp:19: race logic calls \"QThread::msleep("
    "race/PlantedBoxes.cpp:20: race logic calls \"QApplication::topLevelWidgets("
    "race/PlantedHeaderWait.h:7: race logic calls \"WaitOnClock(int)\""
    "race/PlantedString.cpp:5: race logic calls \"QCoreApplication::processEvents("
    "race/RacePage.cpp:9: race logic calls \"WaitOnClock(int)\""
    "race/RacePage.cpp:10: race logic calls \"QCoreApplication::processEvents(")
foreach(expected IN LISTS EXPECTED)
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Missing from the race logic check's output: ${expected}\n${output}")
  endif()
endforeach()
# What the planted files call besides (a string, a list, an event loop made but not run) is not
# named.
foreach(unexpected "QEventLoop::QEventLoop" "QString::" "QList<")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The race logic check named what it should let be: ${unexpected}\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
