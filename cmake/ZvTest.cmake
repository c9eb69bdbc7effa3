# The compile flags every test program shares with the precompiled header it reuses. Position-
# independent code on Linux: the tests that use the toolkit must be, and a precompiled header
# serves only code compiled like it. Through a precompiled header GCC 12 no longer treats
# libstdc++'s string concatenation as a system header's code and reports false positives of
# -Warray-bounds and -Wstringop-overflow inside it (the program's own code keeps both).
function(zv_use_test_compile_flags target)
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# zv_add_test(NAME LABEL SOURCES... LIBS ... [CHILD_ROLES] [SHARDS n]): one GoogleTest program whose
# tests are registered with CTest under the given label (unit, integration, e2e; picture for
# those that only make the documentation's pictures). With CHILD_ROLES the program can start
# copies of itself (tests/support/child_role.h).
# RESOURCE_LOCK names a resource the tests must not share with others that name it; TIMEOUT
# (seconds) ends each of its tests that runs longer; PROPERTIES are further CTest properties of
# each of its tests.
# Tests see the fixture folder as ZV_FIXTURES_DIR.
#
# The Windows build runs each test program under wine64 (the toolchain's emulator) as one CTest
# test: a Wine start per test case would cost more than the cases themselves. SHARDS n makes it
# n CTest tests there instead, each running its share of the cases (GoogleTest's sharding), so
# the cases of a long program run side by side as they do on Linux.
function(zv_add_test name label)
  cmake_parse_arguments(ARG "CHILD_ROLES" "RESOURCE_LOCK;TIMEOUT;SHARDS" "SOURCES;LIBS;PROPERTIES"
                        ${ARGN})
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
  zv_use_test_compile_flags(${name})
  target_precompile_headers(${name} REUSE_FROM test_child_main)
  zv_add_lsan_suppressions(${name})
  if(CMAKE_CROSSCOMPILING AND ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}_${index} COMMAND ${name})
      set_tests_properties(${name}_${index} PROPERTIES ${properties}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
