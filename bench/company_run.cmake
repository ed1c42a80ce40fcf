# The calculation bench's month written as a company with the variances allocated by level, then
# calculated through CA0411 by caportal: every cost object of the smoke size (100 production, 10
# outsourced) gets its result, and the allocation carried variances into items.
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${BENCH} --company ${DIR} --option ICYFTMethod=1 RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the company was not written (${written})")
endif()
execute_process(COMMAND ${PORTAL} --db ${DIR} --date 2026-01-31 --script ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE ran)
file(REMOVE_RECURSE ${DIR})
if(NOT ran EQUAL 0 OR NOT out MATCHES "\nobjects\n110\n" OR NOT out MATCHES "\nitems_with_variances\n[1-9]")
  message(FATAL_ERROR "the calculation through CA0411 (${ran}):\n${out}")
endif()
