# SPDX-License-Identifier: MIT
# yoji_add_test(<name> SOURCES <files>... LINKS <targets>... [PREFIX <prefix>]
#               [TIMEOUT <seconds>] [DEFINITIONS <definitions>...] [DEPENDS <targets>...]
#               [PROPERTIES <property> <value>...])
#
# One GoogleTest program of tests/<folder>/: it links the layer under test
# (LINKS), the test support library and GoogleTest's main, and nothing else;
# DEPENDS names the programs that it runs as built, PROPERTIES are more
# properties of its tests. Each of its cases is a test of its own, but where
# the program runs under an emulator (its CROSSCOMPILING_EMULATOR: wine, for
# the Windows build's tests) the program is one test, run through it, since
# asking it for its cases would start the emulator at build time.
function(yoji_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "" "PREFIX;TIMEOUT"
    "SOURCES;LINKS;DEFINITIONS;DEPENDS;PROPERTIES")
  if(NOT TEST_TIMEOUT)
    set(TEST_TIMEOUT 60)
  endif()
  add_executable(${name} ${TEST_SOURCES})
  target_link_libraries(${name} PRIVATE ${TEST_LINKS} yoji_test_support GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${TEST_DEFINITIONS})
  if(TEST_DEPENDS)
    add_dependencies(${name} ${TEST_DEPENDS})
  endif()
  get_target_property(emulator ${name} CROSSCOMPILING_EMULATOR)
  if(emulator)
    add_test(NAME ${TEST_PREFIX}${name} COMMAND ${name})
    set_tests_properties(${TEST_PREFIX}${name} PROPERTIES TIMEOUT ${TEST_TIMEOUT} ${TEST_PROPERTIES})
  else()
    gtest_discover_tests(${name} TEST_PREFIX "${TEST_PREFIX}" DISCOVERY_TIMEOUT 30
      PROPERTIES TIMEOUT ${TEST_TIMEOUT} ${TEST_PROPERTIES})
  endif()
endfunction()
