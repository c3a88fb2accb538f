# Lists the tests of BUILD_DIR (through the scratch folder SCRATCH) and fails on
# any name that is not made of words: a printed parameter ("GetParam()"), raw
# bytes ("8-byte object <00-1F ...>"), an address (0x...), a bare row number
# ("/3") or any character a C++ name cannot hold.
foreach(v CTEST BUILD_DIR SCRATCH)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "check_test_names.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(WRITE "${SCRATCH}/CTestTestfile.cmake" "subdirs(\"${BUILD_DIR}\")\n")
execute_process(COMMAND "${CTEST}" --test-dir "${SCRATCH}" -N
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${rc}): ${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(bad "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  math(EXPR count "${count} + 1")
  if(name MATCHES "GetParam\\(\\)"
     OR name MATCHES "byte object"
     OR name MATCHES "[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f]"
     OR name MATCHES "0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]"
     OR name MATCHES "/[0-9]+(\\.|$)"
     OR NOT name MATCHES "^[A-Za-z0-9_./<>]+$")
    string(APPEND bad "  ${name}\n")
  endif()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed in ${BUILD_DIR}")
endif()
if(bad)
  message(FATAL_ERROR "test names that print values instead of saying the case:\n${bad}"
    "Give the parameterised suite a name generator that names each row.")
endif()
message(STATUS "${count} test names checked")
