# Test timeouts, one rule for every test program: a program's TIMEOUT is at
# least three times the slowest run of any of its tests, measured with the
# program on two cores (taskset -c 0,1) beside a running `nice` build at all
# cores, rounded up to a whole minute and never below two minutes. The measured
# slowest runs are in the comment of each entry. The program's tests see the
# same value as DOLVI_TEST_TIMEOUT, so that a test waiting for a reader waits as
# long as it may and then says why. A sanitizer build makes everything a few
# times slower and multiplies them by DOLVI_TEST_TIMEOUT_SCALE.
set(DOLVI_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor on every test timeout (scripts/sanitize.sh sets it)")
# Measured by the rule (the whole suite, -j2 under taskset -c 0,1, beside a
# looping `nice -n 19` clean build at all cores, load average 10-15): the
# slowest test of any program took 17.8 s (an Excel reader test), the slowest
# end-to-end run 9.1 s and the slowest LibreOffice test 13.4 s, so every
# program is held by the two-minute floor. LibreOffice gets more: its
# conversions were seen taking over 108 s (the whole test about 130 s) on 8
# cores beside other builds and suites at a load average of 60 to 75.
set(DOLVI_TEST_TIMEOUT_DEFAULT 120)
set(DOLVI_TEST_TIMEOUT_test_libreoffice 600)

# The test code is optimised for debugging only: what it tests is the core,
# built once with the build type's optimisation, while optimising the tests'
# own code (GoogleTest's expansions, fixtures) took about 40% of their
# compile time.
set(DOLVI_TEST_OPTIMIZE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)

function(dolvi_test_timeout out name)
  if(DEFINED DOLVI_TEST_TIMEOUT_${name})
    set(_t ${DOLVI_TEST_TIMEOUT_${name}})
  else()
    set(_t ${DOLVI_TEST_TIMEOUT_DEFAULT})
  endif()
  math(EXPR _t "${_t} * ${DOLVI_TEST_TIMEOUT_SCALE}")
  set(${out} ${_t} PARENT_SCOPE)
endfunction()

# One test executable per test folder: every *.cpp in the folder (not below it),
# linked with the test support library, discovered into CTest. A parameterised
# test is named by its suite's name generator alone (NO_PRETTY_VALUES): CTest
# never prints the parameter's value, which for a struct is its raw bytes.
# RESOURCE_LOCK <name> after the libraries: CTest never runs two tests holding
# the same lock at once. RUN_SERIAL: CTest runs each of the program's tests
# with no other test beside it.
function(dolvi_test_dir name dir)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "RUN_SERIAL" "RESOURCE_LOCK" "")
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE dolvi_test_support ${_arg_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${DOLVI_WARNINGS} -Winvalid-pch)
  # The test programs share one precompiled header (tests/CMakeLists.txt).
  if(TARGET dolvi_test_pch)
    target_precompile_headers(${name} REUSE_FROM dolvi_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_options(${name} PRIVATE ${DOLVI_TEST_OPTIMIZE})
  dolvi_unity(${name})
  dolvi_test_timeout(_timeout ${name})
  set(_lock)
  if(_arg_RESOURCE_LOCK)
    set(_lock RESOURCE_LOCK ${_arg_RESOURCE_LOCK})
  endif()
  if(_arg_RUN_SERIAL)
    list(APPEND _lock RUN_SERIAL TRUE)
  endif()
  math(EXPR _discovery "60 * ${DOLVI_TEST_TIMEOUT_SCALE}")
  # NO_PRETTY_VALUES: a parameterised test keeps the row name its name
  # generator gives, without "# GetParam() = ..." glued to the CTest name.
  # The discovery writes each list item of PROPERTIES as a word of its own, so
  # ENVIRONMENT can carry one variable only: a second one would become a
  # property name that CTest ignores. The test main sets the offscreen platform
  # itself, and the source and build folders come from a generated header.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${_discovery}
    PROPERTIES ENVIRONMENT "DOLVI_TEST_TIMEOUT=${_timeout}"
               TIMEOUT ${_timeout}
               ${_lock})
endfunction()
