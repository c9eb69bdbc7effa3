# zv_add_test(NAME LABEL SOURCES... LIBS ... [CHILD_ROLES]): one GoogleTest executable whose
# tests are registered with CTest under the given label (unit, integration, e2e; picture for
# those that only make the documentation's pictures). With CHILD_ROLES the program can start
# copies of itself (tests/support/child_role.h).
# RESOURCE_LOCK names a resource the tests must not share with others that name it; TIMEOUT
# (seconds) ends each of its tests that runs longer; PROPERTIES are further CTest properties of
# each of its tests.
# Tests see the fixture folder as ZV_FIXTURES_DIR.
#
# The Windows build runs each test program under wine64 (the toolchain's emulator) as one CTest
# test: a Wine start per test case would cost more than the cases themselves.
function(zv_add_test name label)
  cmake_parse_arguments(ARG "CHILD_ROLES" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  set(properties LABELS ${label} ${ARG_PROPERTIES})
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_CHILD_ROLES)
    set(main test_child_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest ${main})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  zv_add_lsan_suppressions(${name})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
