# SPDX-License-Identifier: MIT
# yoji_add_test(<name> SOURCES <files>... LINKS <targets>... [PREFIX <prefix>]
#               [TIMEOUT <seconds>] [DEFINITIONS <definitions>...] [DEPENDS <targets>...])
#
# One GoogleTest program of tests/<folder>/: it links the layer under test
# (LINKS), the test support library and GoogleTest's main, and nothing else;
# DEPENDS names the programs that it runs as built.
function(yoji_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "" "PREFIX;TIMEOUT" "SOURCES;LINKS;DEFINITIONS;DEPENDS")
  if(NOT TEST_TIMEOUT)
    set(TEST_TIMEOUT 60)
  endif()
  add_executable(${name} ${TEST_SOURCES})
  target_link_libraries(${name} PRIVATE ${TEST_LINKS} yoji_test_support GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${TEST_DEFINITIONS})
  if(TEST_DEPENDS)
    add_dependencies(${name} ${TEST_DEPENDS})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${TEST_PREFIX}" DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${TEST_TIMEOUT})
endfunction()
