#include "game/GameConsts.h"

#include "game/CommonMethodsLight.h"
#include "platform/Folders.h"

std::string GameDataPath;
std::string GameCachePath;
std::string LevelsPath;

TGameFolders ComputeGameFolders(const std::string& appDataFolder,
                                const std::string& executablePath) {
  const char Sep = platform::PathSeparator;
  const std::string data = EnsureTrailingBackslash(appDataFolder) + "Tavelune" + Sep;
  return TGameFolders{
      .DataPath = data,
      .CachePath = data + "Cache" + Sep,
      .LevelsPath = ExtractFilePath(executablePath) + "Levels" + Sep,
  };
}

void InitializeGameConsts() {
  InitializeGameConsts(
      ComputeGameFolders(platform::UserAppDataFolder(), platform::ExecutablePath()));
}

void InitializeGameConsts(const TGameFolders& folders) {
  LevelsPath = folders.LevelsPath;
  GameCachePath = folders.CachePath;
  GameDataPath = folders.DataPath;
}

void FinalizeGameConsts() {
  GameDataPath.clear();
  GameCachePath.clear();
  LevelsPath.clear();
}

std::string ConfigFileName() { return GameDataPath + std::string(GameConfigFileName); }
