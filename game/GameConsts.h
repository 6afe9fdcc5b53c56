#pragma once
// Where the game keeps its files, and the names of its levels.

#include <array>
#include <string>
#include <string_view>

// Every folder path ends in the platform's path separator. The per-user
// folders are empty when the user's application-data folder is not known.
struct TGameFolders {
  std::string DataPath;  // per-user data: holds the settings file
  std::string CachePath; // per-user cache
  std::string LevelsPath; // the levels beside the executable
};

// The folders for a given application-data folder and executable path.
TGameFolders ComputeGameFolders(const std::string& appDataFolder,
                                const std::string& executablePath);

// Set by InitializeGameConsts at start-up, before the settings file's name
// is first asked for, and cleared by FinalizeGameConsts as the program ends.
extern std::string GameDataPath;
extern std::string GameCachePath;
extern std::string LevelsPath;

// Computes the folders for this process: the application-data folder is the
// one the game beside the executable finds (on Linux, Wine's for a Windows
// game).
void InitializeGameConsts();
void FinalizeGameConsts();

inline constexpr std::array<std::string_view, 10> LevelNames = {
    "Disco-Club", "Beach",  "Farm",  "Bar",   "High-Tech",
    "Skyscraper", "Jungle", "Egypt", "Pearl", "Space"};

// The game's program file, in the launcher's own folder.
inline constexpr std::string_view GameFileName = "Ombrel.exe";

// The settings file's name inside GameDataPath.
inline constexpr std::string_view GameConfigFileName = "GameCfg.cfg";
