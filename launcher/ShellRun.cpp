#include "launcher/ShellRun.h"

#include "game/CommonMethodsLight.h"
#include "game/GameConsts.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Processes.h"

#include <cstdio>

namespace {

TShellErrorBox ShellErrorBox = nullptr;

// Reports a failure to start as the shell would: on standard error and in
// the box, unless the system has shown one of its own.
bool Report(const std::string& fileName, const platform::TSystemError& error) {
  const std::string message = error.Message();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (ShellErrorBox != nullptr && !error.Shown())
    ShellErrorBox(fileName, message);
  return false;
}

} // namespace

void SetShellErrorBox(TShellErrorBox box) { ShellErrorBox = box; }

bool ShellRun(const std::string& fileName, const std::string& parameters,
              const std::string& folder) {
  const platform::TSystemError error = platform::StartProgram(fileName, parameters, folder);
  return !error || Report(fileName, error);
}

std::string ExecutableFolder() { return ExtractFilePath(platform::ExecutablePath()); }

bool StartGame() {
  const std::string game(GameFileName);
  const std::string launcher = platform::ExecutablePath();
  // Without its own folder the launcher would look for the game wherever it
  // was started from, and might start anything found there.
  if (launcher.empty())
    return Report(game, platform::TSystemError("Cannot start", game, -1, UnknownFolderText));
  const std::string folder = ExtractFilePath(launcher);
  // A game file that is the launcher itself would start launchers without end.
  if (platform::IsSameFile(folder + game, launcher))
    return Report(game, platform::TSystemError("Cannot start", folder + game, -1,
                                               "It is the launcher itself, not the game"));
  return ShellRun(game, "", folder);
}
