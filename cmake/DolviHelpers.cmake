# One test executable per test folder: every *.cpp in the folder (not below it),
# linked with the test support library, discovered into CTest. A parameterised
# test is named by its suite's name generator alone (NO_PRETTY_VALUES): CTest
# never prints the parameter's value, which for a struct is its raw bytes.
function(dolvi_test_dir name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE dolvi_test_support ${ARGN})
  target_compile_options(${name} PRIVATE ${DOLVI_WARNINGS} -Winvalid-pch)
  # The test programs share one precompiled header (tests/CMakeLists.txt).
  if(TARGET dolvi_test_pch)
    target_precompile_headers(${name} REUSE_FROM dolvi_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  # NO_PRETTY_VALUES: a parameterised test keeps the row name its name
  # generator gives, without "# GetParam() = ..." glued to the CTest name.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DOLVI_SOURCE_DIR=${CMAKE_SOURCE_DIR};DOLVI_BINARY_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT 120)
endfunction()
