# morvane_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
function(morvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MORVANE_DB_DIR="${MORVANE_DB_DIR}" MORVANE_RES_DIR="${MORVANE_RES_DIR}"
    MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
