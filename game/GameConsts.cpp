#include "GameConsts.h"

#include "CommonMethodsLight.h"
#include "Folders.h"

std::string GameDataPath;
std::string GameCachePath;
std::string LevelsPath;

namespace {
constexpr char Sep = platform::PathSeparator;
}

TGameFolders ComputeGameFolders(const std::string& appDataFolder,
                                const std::string& executablePath) {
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
