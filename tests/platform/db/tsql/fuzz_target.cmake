# Builds the fuzz target of fuzz/ into BUILD_DIR with the clang++ at CLANGXX (through LAUNCHER, the
# compiler cache, when given), then runs it once over every input of the corpus and the case files.
foreach(step configure build run)
  if(step STREQUAL "configure")
    set(command ${CMAKE_COMMAND} -S ${SOURCE_DIR}/fuzz -B ${BUILD_DIR} -DCMAKE_CXX_COMPILER=${CLANGXX})
    if(LAUNCHER)
      list(APPEND command -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
    endif()
  elseif(step STREQUAL "build")
    set(command ${CMAKE_COMMAND} --build ${BUILD_DIR})
  else()
    set(command ${BUILD_DIR}/tsql_fuzz -runs=0 ${SOURCE_DIR}/tests/platform/db/tsql/corpus
                ${SOURCE_DIR}/tests/platform/db/tsql/cases)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the fuzz target's ${step} failed (${result})")
  endif()
endforeach()
