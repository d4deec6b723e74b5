# Read by ctest each time it starts (a test include file): one test per folder of
# TQ_E2E_CASES_DIR, named as the runner names its cases (every byte but a letter or a digit
# a "_"). So a case folder added is run by the next ctest, without a build.
if(NOT EXISTS "${TQ_E2E_RUNNER}")
  add_test(tq_e2e_tests_NOT_BUILT tq_e2e_tests_NOT_BUILT)
  return()
endif()
file(GLOB tq_e2e_cases LIST_DIRECTORIES true RELATIVE "${TQ_E2E_CASES_DIR}"
  "${TQ_E2E_CASES_DIR}/*")
list(SORT tq_e2e_cases)
foreach(tq_e2e_case IN LISTS tq_e2e_cases)
  if(NOT IS_DIRECTORY "${TQ_E2E_CASES_DIR}/${tq_e2e_case}")
    continue()
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" tq_e2e_name "${tq_e2e_case}")
  set(tq_e2e_test "Cases/E2e.Case/${tq_e2e_name}")
  add_test("${tq_e2e_test}" "${TQ_E2E_RUNNER}" "--gtest_filter=${tq_e2e_test}")
  set_tests_properties("${tq_e2e_test}" PROPERTIES
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    ENVIRONMENT "TQ_E2E_CASES_DIR=${TQ_E2E_CASES_DIR}")
endforeach()
