# Read by ctest before it runs anything: makes one ctest test per test suite of one test program,
# so that a suite's tests share one process (starting a test program costs far more than most of
# its tests). A suite named in SEPARATE_SUITES keeps one process per test: its tests disturb each
# other when they share one. The list of suites is asked of the program again whenever it was
# built anew.
#   EXECUTABLE  the test program          PREFIX  put before each test's name
#   LIST_FILE   where the list is kept    SEPARATE_SUITES  suites that keep a process per test
#   RUNNER      tests/RunSuite.sh, which shuffles the tests and turns a run where a test skipped
#               itself into a skip
cmake_policy(VERSION 3.25)

if(NOT EXISTS "${EXECUTABLE}")
  add_test("${PREFIX}NOT_BUILT" "${EXECUTABLE}")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR "${EXECUTABLE}" IS_NEWER_THAN "${LIST_FILE}")
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(WARNING "Listing the tests of ${EXECUTABLE} failed (${result}): ${errors}")
    add_test("${PREFIX}LISTING_FAILED" "${EXECUTABLE}" --gtest_list_tests)
    return()
  endif()
  file(WRITE "${LIST_FILE}" "${listing}")
endif()
file(STRINGS "${LIST_FILE}" lines)

# Tests named Picture... only take pictures of windows for the documentation, and skip unless a
# variable names where to: they are left to `make pictures`, so that a skip in ctest always tells
# of something missing. A suite of pictures only gets no ctest test at all.
set(suite "")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set("tests_of_${suite}" "")
  elseif(line MATCHES "^  +([^ ]+)$")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^Picture")
      list(APPEND "tests_of_${suite}" "${name}")
    endif()
  endif()
endforeach()

foreach(suite IN LISTS suites)
  if("${tests_of_${suite}}" STREQUAL "")
    continue()
  endif()
  if(NOT suite IN_LIST SEPARATE_SUITES)
    # A suite of which a test skipped itself counts as skipped; a failure never.
    add_test("${PREFIX}${suite}" "${RUNNER}" "${EXECUTABLE}" "--gtest_filter=${suite}.*-${suite}.Picture*")
    set_tests_properties("${PREFIX}${suite}" PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_RETURN_CODE 77)
  else()
    foreach(name IN LISTS "tests_of_${suite}")
      set(test "${suite}.${name}")
      add_test("${PREFIX}${test}" "${RUNNER}" "${EXECUTABLE}" "--gtest_filter=${test}")
      set_tests_properties("${PREFIX}${test}" PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endforeach()
