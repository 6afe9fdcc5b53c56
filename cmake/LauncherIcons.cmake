# The launcher's icon, drawn once as SVG and rendered at the sizes desktops
# ask for: the options module shows them as its windows' icon, and the
# package installs them into the icon theme.
set(LAUNCHER_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/org.tavelune.Launcher.svg)
set(LAUNCHER_ICON_SIZES 16 32 48 64 128 256)
set(LAUNCHER_ICON_DIR ${PROJECT_BINARY_DIR}/icons)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(LAUNCHER_ICON_PNGS)
foreach(size IN LISTS LAUNCHER_ICON_SIZES)
  set(folder ${LAUNCHER_ICON_DIR}/${size}x${size})
  add_custom_command(
    OUTPUT ${folder}/org.tavelune.Launcher.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${LAUNCHER_ICON_SVG} -o ${folder}/org.tavelune.Launcher.png
    DEPENDS ${LAUNCHER_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon")
  list(APPEND LAUNCHER_ICON_PNGS ${folder}/org.tavelune.Launcher.png)
endforeach()
add_custom_target(launcher_icons ALL DEPENDS ${LAUNCHER_ICON_PNGS})
