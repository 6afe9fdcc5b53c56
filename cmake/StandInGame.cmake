# The stand-in game "Ombrel.exe" of the tests and the demo: one source
# (tests/support/StandInGame.cpp), built for each system.
#
#   launcher_add_stand_in_game(TARGET)
#
# On Windows it is a self-contained GUI program, as the game is: a console
# program started from the launcher would get a console window of its own,
# which under Wine then holds the foreground and keeps the keyboard from
# later windows.
set(LAUNCHER_STAND_IN_GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../tests/support/StandInGame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tests/support/${LAUNCHER_PLATFORM}/StandInGameSystem.cpp)

function(launcher_add_stand_in_game target)
  add_executable(${target} ${LAUNCHER_STAND_IN_GAME_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(WIN32)
    target_link_options(${target} PRIVATE -mwindows -static)
  endif()
endfunction()
