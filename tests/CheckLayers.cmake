# The layer rule: a folder of src/ includes only its own layer and the layers below it. The base
# (kit, platform, model) is one layer; above it each subsystem folder may include the base and
# the folders before it in TARVEX_LAYER_ORDER. Every include that breaks the rule is named with
# its file and line, and the check fails.
# The same pass holds race logic to running no event loop of its own: see LOOP_FREE_FOLDERS.
#   cmake -DSOURCE_DIR=<src> -DBASE="kit;platform;model" -DORDER="decoder;...;shell" -P CheckLayers.cmake
cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT BASE OR NOT ORDER)
  message(FATAL_ERROR "CheckLayers needs SOURCE_DIR, BASE and ORDER")
endif()

# Race logic waits as a state the tick (or the link's own events) moves on, and reaches its
# windows through its view: a call that runs an event loop inside it, or puts a window up from
# it, is named with its file and line and fails the check. The one list of such calls: each a
# CMake regular expression, matched as a whole word outside // comments. The window files that
# draw (names ending in WINDOW_FILE_ENDINGS) may make them.
set(LOOP_FREE_FOLDERS race)
set(NESTED_LOOP_CALLS
    WaitOnClock
    processEvents
    TWaitBox
    ShowModal
    "Popup[A-Za-z]*")
set(WINDOW_FILE_ENDINGS Form.cpp Window.cpp Page.cpp Dialogs.cpp)
list(JOIN WINDOW_FILE_ENDINGS "|" WINDOW_FILE_PATTERN)
string(REPLACE "." "\\." WINDOW_FILE_PATTERN "(${WINDOW_FILE_PATTERN})$")

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(FAULTS 0)
set(LOOP_FAULTS 0)
file(GLOB_RECURSE FILES RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.def)
foreach(file ${FILES})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(folder STREQUAL file)
    continue()  # the main block sits above everything
  endif()
  list(FIND BASE ${folder} base_index)
  list(FIND ORDER ${folder} order_index)
  if(base_index GREATER -1)
    set(allowed ${BASE})
  elseif(order_index GREATER -1)
    set(allowed ${BASE})
    if(order_index GREATER 0)
      math(EXPR last "${order_index} - 1")
      foreach(i RANGE 0 ${last})
        list(GET ORDER ${i} below)
        list(APPEND allowed ${below})
      endforeach()
    endif()
    list(APPEND allowed ${folder})
  else()
    message(NOTICE "${file}: the folder \"${folder}\" has no place in the layers")
    math(EXPR FAULTS "${FAULTS} + 1")
    continue()
  endif()
  # One list item a line: characters that CMake lists treat specially are masked first.
  file(READ ${SOURCE_DIR}/${file} content)
  string(REPLACE ";" "_" content "${content}")
  string(REPLACE "[" "_" content "${content}")
  string(REPLACE "]" "_" content "${content}")
  string(REPLACE "\\" "_" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(loop_free FALSE)
  if(folder IN_LIST LOOP_FREE_FOLDERS AND file MATCHES "\\.cpp$" AND NOT file MATCHES "${WINDOW_FILE_PATTERN}")
    set(loop_free TRUE)
  endif()
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(loop_free)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      foreach(call IN LISTS NESTED_LOOP_CALLS)
        if(code MATCHES "(^|[^A-Za-z0-9_])(${call})([^A-Za-z0-9_]|$)")
          message(NOTICE "src/${file}:${line_number}: race logic may not call \"${CMAKE_MATCH_2}\" (an event loop or a window of its own)")
          math(EXPR LOOP_FAULTS "${LOOP_FAULTS} + 1")
        endif()
      endforeach()
    endif()
    # Both forms of include name a project header by its folder; an angle-bracket include of
    # another folder (<QtCore/QString>) is a library's.
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^/\">]+)/")
      set(target ${CMAKE_MATCH_2})
      if(CMAKE_MATCH_1 STREQUAL "<" AND NOT target IN_LIST BASE AND NOT target IN_LIST ORDER)
        continue()
      endif()
      list(FIND allowed ${target} found)
      if(found EQUAL -1)
        message(NOTICE "src/${file}:${line_number}: \"${folder}\" may not include \"${target}\" (a higher layer)")
        math(EXPR FAULTS "${FAULTS} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(LOOP_FAULTS GREATER 0)
  message(NOTICE "${LOOP_FAULTS} call(s) run a loop or a window inside race logic")
endif()
if(FAULTS GREATER 0)
  message(FATAL_ERROR "${FAULTS} include(s) break the layers")
elseif(LOOP_FAULTS GREATER 0)
  message(FATAL_ERROR "race logic runs a loop or a window of its own")
endif()
message(STATUS "Layers kept: ${BASE} below ${ORDER}")
