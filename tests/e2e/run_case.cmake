# Runs one portal script on a fresh demo folder and compares its transcript with the expected one.
#   -DPORTAL=caportal -DCASE=<dir>/name.cas -DWORK=<scratch dir> [-DREFRESH=1] [-DBOOKS=program]
# BOOKS writes the spreadsheets a script imports into its folder first.
# With -DEXIT_ONLY=1 it only requires the script to pass (exit 0): for a script whose transcript
# names files of the run.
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
if(EXIT_ONLY)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CASE} failed:\n${transcript}${err}")
  endif()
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
