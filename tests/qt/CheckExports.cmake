# Fails unless the shared library MODULE defines exactly the dynamic symbols
# in EXPECTED (names separated by |).
execute_process(COMMAND nm -D --defined-only --format=just-symbols ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REPLACE "\n" ";" symbols "${listing}")
list(FILTER symbols EXCLUDE REGEX "^$")
list(SORT symbols)
string(REPLACE "|" ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports:\n  ${symbols}\nexpected only:\n  ${expected}")
endif()
message(STATUS "exports: ${symbols}")
