# Run after a test program links: lists its GoogleTest suites and writes one
# CTest test per suite, which runs that suite's tests in one process.
# Given: TEST_PROGRAM, TEST_DIR (where the tests run), TEST_TIMEOUT, TEST_FILE (written).
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests WORKING_DIRECTORY "${TEST_DIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a full
  # stop, e.g. "Sizes/GraphTest.  # TypeParam = int"; its tests' lines are indented.
  if(line MATCHES "^([^ #]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND tests "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_DIR}]==] TIMEOUT ${TEST_TIMEOUT})\n")
  endif()
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "${TEST_PROGRAM} lists no test suite:\n${listing}")
endif()
file(WRITE "${TEST_FILE}" "${tests}")
