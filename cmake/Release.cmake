# What a release build does so that its programs can be shipped and checked:
#
#  - LAUNCHER_REPRODUCIBLE: the build's folders are kept out of the output
#    (the source tree is "/tavelune-launcher" and the build folder
#    "/tavelune-launcher/build" in file names, debug information and
#    assertions), and a Windows program's header has no link time stamp, so
#    that the same source gives the same bytes in any folder at any time.
#    The time a build records is SOURCE_DATE_EPOCH (script/package sets it
#    to the last commit's).
#  - launcher_split_debug(TARGET): after each link the target's debug
#    information and symbols move into TARGET_FILE.debug beside it, and the
#    program keeps only a debug link to that file (its name and checksum),
#    so that a crash address resolves with the .debug file beside the
#    program:
#      x86_64-w64-mingw32-addr2line -f -C -e Launcher.exe 0x140001234
option(LAUNCHER_REPRODUCIBLE "Keep the build's folders and the link time out of the programs" OFF)
option(LAUNCHER_SPLIT_DEBUG "Move the programs' debug information into .debug files beside them" OFF)

if(LAUNCHER_REPRODUCIBLE)
  # The last option that matches wins: the build folder inside the source tree.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/tavelune-launcher
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=/tavelune-launcher/build)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

# Debug information to split off, in any build type.
if(LAUNCHER_SPLIT_DEBUG)
  add_compile_options(-g)
endif()

function(launcher_split_debug target)
  if(NOT LAUNCHER_SPLIT_DEBUG)
    return()
  endif()
  # objcopy writes a Windows program's header anew, with the time it is
  # told (else the time now) and the checksum to match: no time, as the
  # linker was told.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} into $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
