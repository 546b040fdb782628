# Runs when CTest reads the test list (see pelvar_tests): lists the cases of
# one test program and registers them in a few processes rather than one
# process per case, since starting a test program (its libraries and Qt) costs
# more than most cases do.
#
#   <program>/<n>   a batch: whole suites in file order, about BATCH cases,
#                   run by default; gtest's output names a failing case.
#   <Suite>.<Case>  one case alone, registered only for `ctest -C case`
#                   (for example `ctest -C case -R '^Suite\.Case$'`).
#
# Input variables (set by the include file pelvar_tests writes):
#   EXE, NAME, WORKDIR, LIST_FILE, BATCH, ENV (a ;-list written with "|"),
#   CMAKE_BIN (cmake, which runs the listing with ENV)

string(REPLACE "|" ";" env "${ENV}")

if(NOT EXISTS "${EXE}")
  add_test("${NAME}_NOT_BUILT" "${NAME}_NOT_BUILT")
  return()
endif()

if("${EXE}" IS_NEWER_THAN "${LIST_FILE}")
  execute_process(COMMAND "${CMAKE_BIN}" -E env ${env} "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    string(REPLACE "\n" "\n    " listing "${listing}${errors}")
    message(FATAL_ERROR "${EXE} could not list its tests (${result}):\n    ${listing}")
  endif()

  # gtest prints "Suite." then "  Case" lines; parameterised names carry a
  # comment after "#", which is dropped.
  set(cases "")
  set(suite "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^  +(.+)$")
      set(case "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_" AND NOT case MATCHES "^DISABLED_")
        list(APPEND cases "${suite}${case}")
      endif()
    else()
      string(STRIP "${line}" suite)
    endif()
  endforeach()

  set(out "")
  # The label names the program, so one folder's tests run alone (ctest -L).
  set(props "ENVIRONMENT [==[${env}]==] WORKING_DIRECTORY [==[${WORKDIR}]==] LABELS [==[${NAME}]==]")
  # One case alone, only in the "case" configuration.
  string(APPEND out "if(CTEST_CONFIGURATION_TYPE MATCHES \"^[Cc][Aa][Ss][Ee]$\")\n")
  foreach(case IN LISTS cases)
    string(APPEND out
      "  add_test([==[${case}]==] [==[${EXE}]==] [==[--gtest_filter=${case}]==])\n"
      "  set_tests_properties([==[${case}]==] PROPERTIES ${props}"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
  endforeach()
  string(APPEND out "endif()\n")

  # Batches: whole suites, closed once they hold BATCH cases or more.
  set(batch "")
  set(count 0)
  set(number 0)
  set(previous "")
  list(LENGTH cases total)
  set(index 0)
  foreach(case IN LISTS cases)
    string(REGEX REPLACE "\\..*" "" case_suite "${case}")
    if(count GREATER_EQUAL BATCH AND NOT case_suite STREQUAL previous)
      math(EXPR number "${number} + 1")
      string(APPEND out
        "add_test([==[${NAME}/${number}]==] [==[${EXE}]==] [==[--gtest_filter=${batch}]==])\n"
        "set_tests_properties([==[${NAME}/${number}]==] PROPERTIES ${props})\n")
      set(batch "")
      set(count 0)
    endif()
    if(batch STREQUAL "")
      set(batch "${case}")
    else()
      string(APPEND batch ":${case}")
    endif()
    math(EXPR count "${count} + 1")
    set(previous "${case_suite}")
  endforeach()
  if(NOT batch STREQUAL "")
    math(EXPR number "${number} + 1")
    string(APPEND out
      "add_test([==[${NAME}/${number}]==] [==[${EXE}]==] [==[--gtest_filter=${batch}]==])\n"
      "set_tests_properties([==[${NAME}/${number}]==] PROPERTIES ${props})\n")
  endif()
  file(WRITE "${LIST_FILE}" "${out}")
endif()

include("${LIST_FILE}")
