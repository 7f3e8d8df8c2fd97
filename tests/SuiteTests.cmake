# Read by ctest before it runs anything (TEST_INCLUDE_FILES, written by
# merel_add_suite_tests in this folder's CMakeLists.txt). Lists the tests of
# one test program and gives ctest entries of whole gtest suites: an entry
# runs neighbouring suites together in one process, up to about
# SUITE_GROUP_TESTS tests or SUITE_GROUP_SUITES suites, named by its suites
# joined with '+' (so `ctest -R Suite` still finds a suite). A sanitized test
# program takes a third of a second to start and exit, which is most of what
# a small suite costs. A failure names its test in the output ("[  FAILED  ]
# Suite.Test"); an entry that skipped tests and failed none is reported as
# skipped, its output naming what was skipped.
#
# So a suite's name is unique over all test programs, and a suite passes
# whatever suites ran before it in its process: process-wide state (the
# monotonic clock, program-wide objects a test left) carries over.
#
# Set by the caller:
#   SUITE_PROGRAM      the test program
#   SUITE_INCLUDE      the file that includes this one (a newer one lists again)
#   SUITE_LIST         where the suites' entries are kept between runs
#   SUITE_WORKDIR      the tests' working directory
#   SUITE_LABEL        the label of every entry
#   SUITE_ENVIRONMENT  the environment of every entry (a list of NAME=value)
#   SUITE_ONE_BY_ONE   suites whose tests are entries of their own: the few
#                      whose tests each take long, so that ctest can spread
#                      them over its jobs
#   SUITE_ALLOCATION_LIMITED  suites that are an entry of their own, run
#                      with the sanitizer's allocation limit of 300 MiB
#   SUITE_MEMORY       suites whose tests are entries of their own that
#                      also carry the label "memory"
#   SUITE_GROUP_TESTS  an entry takes no further suite once it holds this
#   SUITE_GROUP_SUITES many tests, or this many suites

if(NOT EXISTS "${SUITE_PROGRAM}")
  get_filename_component(missing "${SUITE_PROGRAM}" NAME)
  add_test(${missing}_NOT_BUILT ${missing}_NOT_BUILT)
  return()
endif()

if(NOT EXISTS "${SUITE_LIST}"
   OR NOT "${SUITE_LIST}" IS_NEWER_THAN "${SUITE_PROGRAM}"
   OR NOT "${SUITE_LIST}" IS_NEWER_THAN "${SUITE_INCLUDE}"
   OR NOT "${SUITE_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(
    COMMAND "${SUITE_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${SUITE_WORKDIR}"
    # Listing the tests of a sanitized program on a busy machine may take
    # longer than ctest's default five seconds.
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${SUITE_PROGRAM} failed (${result}):\n${listing}")
  endif()

  # A suite's line stands at the left ("Suite." or "Instance/Suite.  #
  # TypeParam = ..."), its tests follow indented ("  Test" or "  Case/0  #
  # GetParam() = ..."). The comments go first: names hold only letters,
  # digits, '_' and '/'.
  string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")

  # The test program answers a run that skipped tests and failed none with
  # the status it finds in MEREL_TEST_SKIP_STATUS (TestMain).
  set(environment ${SUITE_ENVIRONMENT} MEREL_TEST_SKIP_STATUS=77)
  set(properties "WORKING_DIRECTORY [==[${SUITE_WORKDIR}]==] SKIP_RETURN_CODE 77 LABELS [==[${SUITE_LABEL}]==] ENVIRONMENT [==[${environment}]==]")
  set(entries "set(program_suites)\n")
  set(suite "")
  set(group_names "")
  set(group_filter "")
  set(group_suites 0)
  set(group_tests 0)
  # Ends the group being gathered with an entry of its own.
  macro(close_group)
    if(group_suites GREATER 0)
      string(APPEND entries
        "add_test([==[${group_names}]==] [==[${SUITE_PROGRAM}]==] [==[--gtest_filter=${group_filter}]==])\n"
        "set_tests_properties([==[${group_names}]==] PROPERTIES ${properties})\n")
    endif()
    set(group_names "")
    set(group_filter "")
    set(group_suites 0)
    set(group_tests 0)
  endmacro()
  set(in_group FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([A-Za-z0-9_/]+)$")
      # A test of the suite above: an entry when its suite runs test by test.
      set(test "${suite}.${CMAKE_MATCH_1}")
      if(one_by_one AND NOT test MATCHES "(^|\\.)DISABLED_")
        string(APPEND entries
          "add_test([==[${test}]==] [==[${SUITE_PROGRAM}]==] [==[--gtest_filter=${test}]==])\n"
          "set_tests_properties([==[${test}]==] PROPERTIES ${properties})\n")
        if(memory)
          string(APPEND entries "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${SUITE_LABEL};memory]==])\n")
        endif()
      endif()
      if(in_group)
        math(EXPR group_tests "${group_tests} + 1")
      endif()
    elseif(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      if(group_tests GREATER_EQUAL SUITE_GROUP_TESTS OR group_suites GREATER_EQUAL SUITE_GROUP_SUITES)
        close_group()
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(one_by_one FALSE)
      set(in_group FALSE)
      if(suite MATCHES "^DISABLED_")
        continue()
      endif()
      string(APPEND entries "list(APPEND program_suites [==[${suite}]==])\n")
      list(FIND SUITE_ONE_BY_ONE "${suite}" found)
      list(FIND SUITE_ALLOCATION_LIMITED "${suite}" limited)
      list(FIND SUITE_MEMORY "${suite}" memory_found)
      set(memory FALSE)
      if(memory_found GREATER -1)
        set(one_by_one TRUE)
        set(memory TRUE)
      elseif(found GREATER -1)
        set(one_by_one TRUE)
      elseif(limited GREATER -1)
        # Appended to the caller's options; an allocation above the limit
        # ends the run with the sanitizer's report.
        string(APPEND entries
          "add_test([==[${suite}]==] [==[${SUITE_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
          "set_tests_properties([==[${suite}]==] PROPERTIES ${properties} ENVIRONMENT_MODIFICATION "
          "[==[ASAN_OPTIONS=string_append::max_allocation_size_mb=300:allocator_may_return_null=0]==])\n")
      else()
        set(in_group TRUE)
        if(group_suites GREATER 0)
          string(APPEND group_names "+")
          string(APPEND group_filter ":")
        endif()
        string(APPEND group_names "${suite}")
        string(APPEND group_filter "${suite}.*")
        math(EXPR group_suites "${group_suites} + 1")
      endif()
    endif()
  endforeach()
  close_group()
  file(WRITE "${SUITE_LIST}" "${entries}")
endif()

include("${SUITE_LIST}")

# Two programs with a suite of the same name would share one entry's name
# (and its label): each suite gets a name of its own.
foreach(suite IN LISTS program_suites)
  list(FIND MEREL_ALL_SUITES "${suite}" taken)
  if(taken GREATER -1)
    message(WARNING "The test suite ${suite} of ${SUITE_PROGRAM} has the name of another program's suite: rename one.")
  endif()
endforeach()
list(APPEND MEREL_ALL_SUITES ${program_suites})
