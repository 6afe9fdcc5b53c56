#pragma once
// The settings file that the launcher reads and the dialog saves.

#include <string>

// Its full name in the user's data folder dataPath (GameDataPath). Raises
// EFOpenError, as a file that cannot be opened, when dataPath is empty (the
// system gives no application-data folder for the user): the file is then
// not looked for anywhere else.
std::string SettingsFileName(const std::string& dataPath);

inline constexpr const char* NoAppDataFolderText =
    "Cannot open file \"GameCfg.cfg\". The system gives no application-data folder for this user";
