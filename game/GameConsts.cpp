#include "game/GameConsts.h"

#include "game/CommonMethodsLight.h"
#include "platform/Folders.h"

std::string GameDataPath;
std::string GameCachePath;
std::string LevelsPath;

TGameFolders ComputeGameFolders(const std::string& appDataFolder,
                                const std::string& executablePath) {
  const char Sep = platform::PathSeparator;
  // Without the user's folder there is none of the game's either: a path
  // relative to whatever the working folder is would be another player's.
  const std::string data =
      appDataFolder.empty() ? std::string() : EnsureTrailingBackslash(appDataFolder) + "Tavelune" + Sep;
  return TGameFolders{
      .DataPath = data,
      .CachePath = data.empty() ? std::string() : data + "Cache" + Sep,
      .LevelsPath = ExtractFilePath(executablePath) + "Levels" + Sep,
  };
}

void InitializeGameConsts() {
  const std::string executable = platform::ExecutablePath();
  // Without its own folder the launcher knows no game (and starts none).
  const std::string game = executable.empty() ? std::string()
                                              : ExtractFilePath(executable) + std::string(GameFileName);
  const TGameFolders folders = ComputeGameFolders(platform::UserAppDataFolder(game), executable);
  LevelsPath = folders.LevelsPath;
  GameCachePath = folders.CachePath;
  GameDataPath = folders.DataPath;
}

void FinalizeGameConsts() {
  GameDataPath.clear();
  GameCachePath.clear();
  LevelsPath.clear();
}
