# Fails unless every delay-loaded import slot of PROGRAM starts out pointing
# into .text, at the stub that loads its DLL on the first call. A slot that
# starts out empty (or anywhere else) crashes the program at that call: the
# 32-bit linker drops the stub of a function that is called only through its
# slot. The descriptors are found by their symbols, in SYMBOLS (the program's
# debug file, or the program itself).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PeImage.cmake)

pe_open(${PROGRAM})
pe_delay_tables(tables ${SYMBOLS})
set(broken)
set(checked 0)
foreach(table IN LISTS tables)
  string(REPLACE "|" ";" fields "${table}")
  list(GET fields 1 slots)
  list(GET fields 2 names)
  list(GET fields 3 count)
  pe_table_entries(targets ${slots} ${count})
  pe_table_entries(name_entries ${names} ${count})
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last})
    list(GET targets ${index} target)
    if(target LESS text_begin OR NOT target LESS text_end)
      list(GET name_entries ${index} entry)
      function_name(name ${entry})
      math(EXPR shown "${target}" OUTPUT_FORMAT HEXADECIMAL)
      list(APPEND broken "${name} (${shown})")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "${PROGRAM}: delay-loaded slots that do not start at their loading stub: ${broken}")
endif()
message(STATUS "${PROGRAM}: ${checked} delay-loaded slots start at their loading stubs")
