# morvane_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
function(morvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # A test of the module starts every test from the module as freshly loaded (the reset's object,
  # compiled once for all of them).
  if("morvane_ca_static" IN_LIST T_LIBS)
    if(NOT TARGET morvane_test_reset)
      add_library(morvane_test_reset OBJECT ${CMAKE_SOURCE_DIR}/tests/support/reset.cpp)
      target_compile_options(morvane_test_reset PRIVATE $<$<CONFIG:Release>:-O1>)
      target_link_libraries(morvane_test_reset PRIVATE morvane_platform GTest::gtest)
    endif()
    list(APPEND T_SOURCES $<TARGET_OBJECTS:morvane_test_reset>)
  endif()
  add_executable(${name} ${T_SOURCES})
  # The tests are not shipped: the code they test is optimised as shipped, their own at -O1, which
  # compiles in about half the time of -O3 on CI's small machines.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # The shared fixtures are included as "support/...".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    MORVANE_DB_DIR="${MORVANE_DB_DIR}" MORVANE_RES_DIR="${MORVANE_RES_DIR}"
    MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(MORVANE_SANITIZE)
    # Under the sanitizers each binary runs whole, once, in a shuffled order: there a process's
    # start costs more than most tests, and the Release tree runs each test alone and each binary
    # shuffled besides.
    add_test(NAME ${name} COMMAND ${name} --gtest_shuffle --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    # scripts/test also runs each binary whole and shuffled (build/gtest_binaries.txt), so that a
    # test depending on another's leftovers fails.
    set_property(GLOBAL APPEND PROPERTY MORVANE_GTEST_BINARIES "$<TARGET_FILE:${name}>")
  endif()
endfunction()

# morvane_link_platform_for_host(TARGET [LIBS...]): links a program that loads libmorvane_ca.so (the
# host, or a test standing in for it). The platform libraries (all of them by default) are
# whole-archived and the program exports its symbols, so that the loaded library resolves the
# platform against the program and both share one ProgID registry, one message-box queue, one
# procedure registry. Such a program must not also link the module's static library.
function(morvane_link_platform_for_host target)
  set(libs ${ARGN})
  if(NOT libs)
    set(libs morvane_suite morvane_ui morvane_xml morvane_db morvane_com)
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  foreach(lib ${libs})
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
endfunction()

# morvane_embed(TARGET FUNCTION FILE HEADER): TARGET gets a source, generated at build time, that
# defines `std::string_view FUNCTION()` (declared in HEADER) as the bytes of FILE: what a program
# serves is in the program, found from any folder, and the file stays a file of its own language.
function(morvane_embed target function file header)
  string(MAKE_C_IDENTIFIER "${function}" stem)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DHEADER=${header} -DFUNCTION=${function} -DSTEM=${stem}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${file}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
