# The Windows program for x86. Running PE32 programs needs 32-bit Wine, which
# this toolchain does not assume.
set(MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
