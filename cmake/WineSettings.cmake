# The project's Wine settings (script/wine/settings) that CMake needs, as
# variables of the same names: WINE_LOADER (the loader's path) and
# WINE_DEBUG; and WINE_SCRIPTS, the folder of script/wine/session and
# script/wine/run.
get_filename_component(WINE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/../script/wine ABSOLUTE)
file(READ ${WINE_SCRIPTS}/settings wine_settings)
foreach(name WINE_LOADER WINE_DEBUG)
  if(NOT wine_settings MATCHES "\n${name}=([^\n]*)\n")
    message(FATAL_ERROR "script/wine/settings sets no ${name}")
  endif()
  set(${name} "${CMAKE_MATCH_1}")
endforeach()
# WINE_TEMPLATE: a prepared 64-bit prefix that the builds of this tree share
# as the template of their own (script/wine/session), so that a prefix is
# 700 MB once, not once a build. It lies in build/, beside the presets'
# builds; a build elsewhere leaves it empty and prepares its own.
set(WINE_TEMPLATE "")
string(FIND "${CMAKE_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/build/" wine_build_at)
if(wine_build_at EQUAL 0)
  set(WINE_TEMPLATE ${PROJECT_SOURCE_DIR}/build/wine/x64-prefix)
endif()
