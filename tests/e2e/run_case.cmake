# Runs one portal script on a fresh demo folder and compares its transcript with the expected one.
#   -DPORTAL=caportal -DCASE=<dir>/name.cas -DWORK=<scratch dir> [-DREFRESH=1] [-DBOOKS=program]
# BOOKS writes the spreadsheets a script imports into its folder first.
# With -DEXIT_ONLY=1 it only requires the script to pass: for a script whose transcript names files
# of the run.
# A run passes, and a transcript is recorded (REFRESH), only when it is clean: exit 0, no failed
# expectation, no box or window nobody scripted, no error line no "expect error" accepted, no answer
# queued and never used, no block left open. A script whose subject is the runner's own failure
# path says so with one line per summary line its run must end with, in the order the runner
# prints them ("# fails on purpose: 1 expectation(s) failed"): its run must exit 1 with exactly
# those, and its transcript is compared as any other.
# The portal itself takes the script's login lines ("#! --date 2025-06-01" first, and a later one
# for each new login on the same company), as it does for a user's script.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${CASE} NAME_WE)
get_filename_component(dir ${CASE} DIRECTORY)
set(expected ${dir}/${name}.expected)
if(BOOKS)
  execute_process(COMMAND ${BOOKS} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE booksrc)
  if(NOT booksrc EQUAL 0)
    message(FATAL_ERROR "the spreadsheets of ${name} could not be written")
  endif()
endif()
execute_process(
  COMMAND ${PORTAL} --db ${WORK}/db --init --script ${CASE}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(transcript "${out}exit ${rc}\n")
# Files the suite's services write are named by the run's folder and process: the transcript keeps
# their kind and sequence only.
string(REPLACE "${WORK}/" "<work>/" transcript "${transcript}")
string(REGEX REPLACE "(<work>/db/output/[A-Za-z][A-Za-z0-9-]*[A-Za-z])-[0-9]+-" "\\1-<pid>-" transcript "${transcript}")
set(failures "(EXPECT FAILED[^\n]*|[^\n]* -> [^\n]*  UNSCRIPTED[^\n]*|Error: queued and never used: [^\n]*|Error: the block [^\n]* is not closed with }[^\n]*)")
set(summary "([0-9]+ (expectation\\(s\\) failed|box\\(es\\) or window\\(s\\) nobody scripted|error\\(s\\) that no expect error accepted|queued answer\\(s\\) never used))")
# Each line between two line breaks of its own, so that every whole line can match.
string(REPLACE "\n" "\n\n" lines "\n${transcript}")
string(REGEX MATCHALL "\n${failures}\n" failed "${lines}")
string(REGEX MATCHALL "\n${summary}\n" ended "${lines}")
list(TRANSFORM failed STRIP)
list(TRANSFORM ended STRIP)
file(STRINGS ${CASE} meant REGEX "^# fails on purpose: ")
list(TRANSFORM meant REPLACE "^# fails on purpose: " "")
if(REFRESH)
  set(verdict "not recorded")
else()
  set(verdict "failed")
endif()
if(NOT meant STREQUAL "")
  if(NOT rc EQUAL 1 OR NOT ended STREQUAL meant)
    string(REPLACE ";" "\n  " ended "${ended}")
    string(REPLACE ";" "\n  " meant "${meant}")
    message(FATAL_ERROR "${CASE} ${verdict}: it must fail on purpose with\n  ${meant}\nbut exits ${rc} with\n  ${ended}\n"
                        "${transcript}${err}")
  endif()
elseif(NOT rc EQUAL 0 OR NOT failed STREQUAL "" OR NOT ended STREQUAL "")
  list(APPEND failed ${ended})
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "${CASE} ${verdict}: its run is not clean (exit ${rc}):\n  ${failed}\n"
                      "Mend the script's checks (a transcript records a clean run).\n${transcript}${err}")
endif()
if(EXIT_ONLY)
  file(REMOVE_RECURSE ${WORK})
  return()
endif()
if(REFRESH)
  file(WRITE ${expected} "${transcript}")
  message(STATUS "refreshed ${expected}")
  return()
endif()
if(NOT EXISTS ${expected})
  message(FATAL_ERROR "no expected transcript ${expected}; run tests/e2e/refresh ${name}\n${transcript}${err}")
endif()
file(READ ${expected} want)
if(NOT want STREQUAL transcript)
  file(WRITE ${WORK}/${name}.actual "${transcript}")
  execute_process(COMMAND diff -u ${expected} ${WORK}/${name}.actual OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "transcript differs from ${expected}:\n${diff}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
