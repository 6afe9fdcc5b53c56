# The launcher's icon, drawn once as SVG and rendered at the sizes each
# system asks for: on Linux the options module shows them as its windows'
# icon and the package installs them into the icon theme; on Windows they
# make Launcher.ico.
set(LAUNCHER_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/org.tavelune.Launcher.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# launcher_render_icons(VARIABLE PATTERN SIZE...): a rule for each SIZE that
# renders the icon, SIZE pixels square, to PATTERN with @SIZE@ replaced by
# the size; VARIABLE gets the pictures' paths.
function(launcher_render_icons variable pattern)
  set(pictures)
  foreach(size IN LISTS ARGN)
    string(REPLACE "@SIZE@" ${size} picture "${pattern}")
    get_filename_component(folder ${picture} DIRECTORY)
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${LAUNCHER_ICON_SVG} -o ${picture}
      DEPENDS ${LAUNCHER_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND pictures ${picture})
  endforeach()
  set(${variable} ${pictures} PARENT_SCOPE)
endfunction()

if(LAUNCHER_DIALOG STREQUAL "qt")
  set(LAUNCHER_ICON_SIZES 16 32 48 64 128 256)
  set(LAUNCHER_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
  launcher_render_icons(LAUNCHER_ICON_PNGS ${LAUNCHER_ICON_DIR}/@SIZE@x@SIZE@/org.tavelune.Launcher.png
                        ${LAUNCHER_ICON_SIZES})
  add_custom_target(launcher_icons ALL DEPENDS ${LAUNCHER_ICON_PNGS})
endif()
