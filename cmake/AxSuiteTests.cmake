# Run by the build after a test program links (cmake -P): writes OUTPUT,
# a CTest file with one test per test suite of PROGRAM, named
# LABEL:SUITE, that runs the suite's tests in one process from
# WORKING_DIRECTORY, labelled LABEL.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY} TIMEOUT 60
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # A suite's line ends with a dot, or a dot and the comment of a typed
  # suite; its tests follow, indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    set(test "${LABEL}:${suite}")
    string(APPEND content
      "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " ENVIRONMENT AX_TEST=1 LABELS [==[${LABEL}]==])\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${content}")
