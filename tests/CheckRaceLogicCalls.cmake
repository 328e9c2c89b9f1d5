# Race logic waits as a state the tick (or the link's own events) moves on, asks the operator
# through its questions and reaches its windows through its view. This check reads what the
# compiled race logic calls (the undefined symbols of its objects, inline code from headers
# included) and fails on every call in BLOCKING_CALLS, naming it with the source line that makes
# it where the debug information tells.
#   cmake -DOBJECTS=<file listing the objects, one a line> -DNM=<nm> -P CheckRaceLogicCalls.cmake
cmake_policy(VERSION 3.25)

if(NOT OBJECTS OR NOT NM)
  message(FATAL_ERROR "CheckRaceLogicCalls needs OBJECTS and NM")
endif()

# The one list of calls that run an event loop, sleep on the thread, or put up or look for a
# window: each a regular expression matched at the start of a demangled symbol.
set(BLOCKING_CALLS
    # Event loops run by hand.
    "QEventLoop::exec\\("
    "QEventLoop::processEvents\\("
    "Q(Core|Gui)?Application::exec\\("
    "Q(Core|Gui)?Application::processEvents\\("
    "QTest::qWait"
    # Sleeping on the thread.
    "QThread::(msleep|sleep|usleep)\\("
    "std::this_thread::(__)?sleep_(for|until)"
    "(nanosleep|clock_nanosleep|usleep|sleep)$"
    # Windows made, shown or looked for.
    "QDialog::(QDialog|exec|open)\\("
    "QMessageBox::"
    "QInputDialog::"
    "QFileDialog::"
    "QProgressDialog::"
    "QWidget::(show|showNormal|showMaximized|showFullScreen|activateWindow)\\("
    "Q(Gui)?Application::(topLevelWidgets|allWidgets|topLevelWindows|activeModalWidget|activeWindow)\\("
    # The kit's waits, boxes and modal windows.
    "WaitOnClock\\("
    "WaitWithEvents\\("
    "TWaitBox::"
    "([A-Za-z0-9_]+::)*ShowModal\\("
    "Popup[A-Za-z]*\\("
    "AskModalWindowResponder\\("
    "AskDialogResponder\\(")

file(STRINGS "${OBJECTS}" object_files)
set(FAULTS 0)
foreach(object IN LISTS object_files)
  # A file-by-file build lists its precompiled header among the objects: it holds no calls.
  if(object MATCHES "\\.(gch|pch)$")
    continue()
  endif()
  if(NOT EXISTS "${object}")
    message(FATAL_ERROR "No object ${object}: build the race logic first")
  endif()
  execute_process(COMMAND ${NM} -C --undefined-only -l "${object}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}: ${errors}")
  endif()
  # One list item a line: characters that CMake lists treat specially are masked first.
  string(REPLACE ";" "_" output "${output}")
  string(REPLACE "[" "(" output "${output}")
  string(REPLACE "]" ")" output "${output}")
  string(REPLACE "\\" "/" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*U[ \t]+([^\t]+)(\t(.*))?$")
      continue()
    endif()
    set(symbol "${CMAKE_MATCH_1}")
    set(where "${CMAKE_MATCH_3}")
    set(blocking FALSE)
    foreach(call IN LISTS BLOCKING_CALLS)
      if(symbol MATCHES "^(${call})")
        set(blocking TRUE)
        break()
      endif()
    endforeach()
    if(NOT blocking)
      continue()
    endif()
    string(REGEX REPLACE "[^/]+/\\.\\./" "" where "${where}")
    if(where STREQUAL "")
      get_filename_component(where "${object}" NAME)
    endif()
    message(NOTICE "${where}: race logic calls \"${symbol}\" (a loop, a sleep or a window of its own)")
    math(EXPR FAULTS "${FAULTS} + 1")
  endforeach()
endforeach()

if(FAULTS GREATER 0)
  message(FATAL_ERROR "${FAULTS} call(s) run a loop, sleep or open a window inside race logic")
endif()
list(LENGTH object_files count)
message(STATUS "Race logic calls no loop, sleep or window of its own (${count} object(s) read)")
