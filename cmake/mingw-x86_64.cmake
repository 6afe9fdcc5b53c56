# The Windows program for x64; its programs run here under wine64, in the
# private Wine that WINEPREFIX names (the tests choose their own).
set(MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../script/wine/run ABSOLUTE)
