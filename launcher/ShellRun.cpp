#include "launcher/ShellRun.h"

#include "game/CommonMethodsLight.h"
#include "game/GameConsts.h"
#include "launcher/LastResort.h"
#include "launcher/OwnFolder.h"
#include "platform/Folders.h"
#include "platform/Processes.h"

platform::TSystemError ShellRun(const std::string& fileName, const std::string& parameters,
                                const std::string& folder) {
  return platform::StartProgram(fileName, parameters, folder);
}

platform::TSystemError StartGame() {
  const std::string game(GameFileName);
  const std::string launcher = platform::ExecutablePath();
  // Without its own folder the launcher would look for the game wherever it
  // was started from, and might start anything found there.
  if (launcher.empty())
    return platform::TSystemError(platform::StartAction, game, UnknownFolderText);
  const std::string folder = ExtractFilePath(launcher);
  // A game file that is the launcher itself would start launchers without end.
  if (platform::IsSameFile(folder + game, launcher))
    return platform::TSystemError(platform::StartAction, folder + game, "It is the launcher itself, not the game");
  return ShellRun(game, "", folder);
}

void ReportStartFailure(const platform::TSystemError& error, const TShowBox& showBox) {
  WriteErrorLine(error.Account());
  if (!error.Shown())
    showBox(std::string(GameFileName), error.Message());
}
