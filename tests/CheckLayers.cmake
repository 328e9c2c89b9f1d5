# The layer rule: a folder of src/ includes only its own layer and the layers below it. The base
# (kit, platform, model) is one layer; above it each subsystem folder may include the base and
# the folders before it in TARVEX_LAYER_ORDER. Every include that breaks the rule is named with
# its file and line, and the check fails.
# What race logic may call is the test RaceLogicCalls' (tests/CheckRaceLogicCalls.cmake).
#   cmake -DSOURCE_DIR=<src> -DBASE="kit;platform;model" -DORDER="decoder;...;shell" -P CheckLayers.cmake
cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT BASE OR NOT ORDER)
  message(FATAL_ERROR "CheckLayers needs SOURCE_DIR, BASE and ORDER")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(FAULTS 0)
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
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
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

if(FAULTS GREATER 0)
  message(FATAL_ERROR "${FAULTS} include(s) break the layers")
endif()
message(STATUS "Layers kept: ${BASE} below ${ORDER}")
