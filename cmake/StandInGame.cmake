# The stand-in game "Ombrel.exe" of the tests and the demo: one source
# (tests/support/StandInGame.cpp) and one recipe, built for each system.
#
#   launcher_add_stand_in_game(TARGET)
#     the stand-in for the system this build is for
#   launcher_add_windows_stand_in_game(TARGET OUTPUT)
#     from a Linux build, the Windows stand-in at OUTPUT, made with the
#     mingw-w64 cross compiler: the game as Linux players run it under Wine
#
# On Windows it is a self-contained GUI program, as the game is: a console
# program started from the launcher would get a console window of its own,
# which under Wine then holds the foreground and keeps the keyboard from
# later windows.
set(LAUNCHER_STAND_IN_GAME_HEADER ${CMAKE_CURRENT_LIST_DIR}/../tests/support/StandInGame.h)
set(LAUNCHER_STAND_IN_GAME_WINDOWS_OPTIONS -mwindows -static)

function(launcher_stand_in_game_sources variable system)
  set(${variable} ${PROJECT_SOURCE_DIR}/tests/support/StandInGame.cpp
                  ${PROJECT_SOURCE_DIR}/tests/support/${system}/StandInGameSystem.cpp PARENT_SCOPE)
endfunction()

function(launcher_add_stand_in_game target)
  launcher_stand_in_game_sources(sources ${LAUNCHER_PLATFORM})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(WIN32)
    target_link_options(${target} PRIVATE ${LAUNCHER_STAND_IN_GAME_WINDOWS_OPTIONS})
  endif()
endfunction()

function(launcher_add_windows_stand_in_game target output)
  find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
  launcher_stand_in_game_sources(sources win32)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${MINGW_CXX} -std=c++20 -O1 ${LAUNCHER_STAND_IN_GAME_WINDOWS_OPTIONS} -I${PROJECT_SOURCE_DIR}
            ${sources} -o ${output}
    DEPENDS ${sources} ${LAUNCHER_STAND_IN_GAME_HEADER}
    COMMENT "Building the stand-in game for Windows")
  add_custom_target(${target} DEPENDS ${output})
endfunction()
