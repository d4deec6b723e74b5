# Read by ctest each time it starts (a test include file): one test per folder of
# TQ_E2E_CASES_DIR, named as the runner names its cases (every byte but a letter or a digit
# a "_"). So a case folder added is run by the next ctest, without a build.
if(NOT EXISTS "${TQ_E2E_RUNNER}")
  add_test(tq_e2e_tests_NOT_BUILT tq_e2e_tests_NOT_BUILT)
  return()
endif()
# ctest reads this file without the project's policies.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
# A name holding ";" comes in pieces (a list cannot hold it), next to each other: a case is
# the run of pieces from here that names a file, taken on over the pieces that name none alone.
file(GLOB tq_e2e_pieces LIST_DIRECTORIES true RELATIVE "${TQ_E2E_CASES_DIR}"
  "${TQ_E2E_CASES_DIR}/*")
list(LENGTH tq_e2e_pieces tq_e2e_count)
set(tq_e2e_at 0)
while(tq_e2e_at LESS tq_e2e_count)
  list(GET tq_e2e_pieces ${tq_e2e_at} tq_e2e_joined)
  set(tq_e2e_case "")
  set(tq_e2e_end -1)
  math(EXPR tq_e2e_next "${tq_e2e_at} + 1")
  while(TRUE)
    if(NOT tq_e2e_joined STREQUAL "" AND EXISTS "${TQ_E2E_CASES_DIR}/${tq_e2e_joined}")
      set(tq_e2e_case "${tq_e2e_joined}")
      math(EXPR tq_e2e_end "${tq_e2e_next} - 1")
    endif()
    if(NOT tq_e2e_next LESS tq_e2e_count)
      break()
    endif()
    list(GET tq_e2e_pieces ${tq_e2e_next} tq_e2e_piece)
    if(tq_e2e_end GREATER -1 AND NOT tq_e2e_piece STREQUAL "" AND
       EXISTS "${TQ_E2E_CASES_DIR}/${tq_e2e_piece}")
      break()
    endif()
    string(APPEND tq_e2e_joined ";${tq_e2e_piece}")
    math(EXPR tq_e2e_next "${tq_e2e_next} + 1")
  endwhile()
  if(tq_e2e_end LESS 0)
    math(EXPR tq_e2e_at "${tq_e2e_at} + 1")
    continue()
  endif()
  math(EXPR tq_e2e_at "${tq_e2e_end} + 1")
  if(NOT IS_DIRECTORY "${TQ_E2E_CASES_DIR}/${tq_e2e_case}")
    continue()
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" tq_e2e_name "${tq_e2e_case}")
  set(tq_e2e_test "Cases/E2e.Case/${tq_e2e_name}")
  add_test("${tq_e2e_test}" "${TQ_E2E_RUNNER}" "--gtest_filter=${tq_e2e_test}")
  set_tests_properties("${tq_e2e_test}" PROPERTIES
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    ENVIRONMENT "TQ_E2E_CASES_DIR=${TQ_E2E_CASES_DIR}")
endwhile()
cmake_policy(POP)
