/*
 * Supplies the slash-separated rows that GameConstsTest.cpp runs on POSIX systems.
 */
#include "tests/game/FolderRows.h"

const std::vector<TrailingCase> TrailingCases = {
    {"", ""},
    {"/home/player", "/home/player/"},
    {"/home/player/", "/home/player/"},
    {"/", "/"},
    {"relative", "relative/"},
    {"C:\\Games", "C:\\Games/"}, // a backslash is no separator here
};

// An empty application data folder leaves data and cache empty instead of placing them at the
// root; an empty executable path gives the relative "Levels/".
const std::vector<FoldersCase> FoldersCases = {
    {"Home", "/home/player/.local/share", "/opt/tavelune/Launcher",
     "/home/player/.local/share/Tavelune/", "/home/player/.local/share/Tavelune/Cache/",
     "/opt/tavelune/Levels/"},
    {"Root", "/", "/Launcher", "/Tavelune/", "/Tavelune/Cache/", "/Levels/"},
    {"NoAppData", "", "/games/Launcher", "", "", "/games/Levels/"},
    {"NoExecutable", "/data", "", "/data/Tavelune/", "/data/Tavelune/Cache/", "Levels/"},
};
