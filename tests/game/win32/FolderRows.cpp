/*
 * Supplies the backslash-separated rows that GameConstsTest.cpp runs on Windows.
 */
#include "tests/game/FolderRows.h"

const std::vector<TrailingCase> TrailingCases = {
    {"", ""},
    {"C:\\Users\\player", "C:\\Users\\player\\"},
    {"D:\\", "D:\\"},
    {"C:", "C:\\"},
    {"C:/Games", "C:/Games\\"}, // only a backslash counts
};

// "C:Launcher.exe" has no backslash, so its folder part is "C:" and the levels go to "C:Levels\",
// relative to that drive's current folder; "C:\Levels\" would be the drive's root.
const std::vector<FoldersCase> FoldersCases = {
    {"Roaming", "C:\\Users\\player\\AppData\\Roaming", "C:\\Games\\Tavelune\\Launcher.exe",
     "C:\\Users\\player\\AppData\\Roaming\\Tavelune\\",
     "C:\\Users\\player\\AppData\\Roaming\\Tavelune\\Cache\\", "C:\\Games\\Tavelune\\Levels\\"},
    {"DriveRoot", "D:\\", "D:\\Launcher.exe", "D:\\Tavelune\\", "D:\\Tavelune\\Cache\\", "D:\\Levels\\"},
    {"NoAppData", "", "C:\\Games\\Launcher.exe", "", "", "C:\\Games\\Levels\\"},
    {"DriveRelativeExecutable", "C:\\Data", "C:Launcher.exe", "C:\\Data\\Tavelune\\",
     "C:\\Data\\Tavelune\\Cache\\", "C:Levels\\"},
};
