// The program the player starts. It reads one flag of the settings file and
// either starts the game at once or hands over to the options dialog.

#include "config/CFGManager.h"
#include "game/CommonMethodsLight.h"
#include "game/GameConsts.h"
#include "launcher/DialogHost.h"
#include "launcher/LastResort.h"
#include "launcher/SettingsFile.h"
#include "launcher/ShellRun.h"
#include "platform/Folders.h"
#include "platform/Library.h"
#include "platform/Processes.h"

#include <string_view>

namespace {

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

int RunLauncher(int argc, char** argv) {
  // Found once, here: the start-up read and the dialog use this one.
  const std::string settingsFile = SettingsFileName(GameDataPath);
  std::uint8_t runLauncherNextTime = 0;
  {
    TCFGManager config;
    config.LoadFromFile(settingsFile);
    runLauncherNextTime = config.RunLauncherNextTime;
  }
  const bool showOptions = argc == 2 && SameText(argv[1], "-options");
  if (!showOptions && runLauncherNextTime == 0) {
    // A game that cannot start is reported, and the launcher still ends with 0.
    if (const platform::TSystemError error = StartGame())
      ReportStartFailure(error, [](const std::string& title, const std::string& text) {
        ShowErrorBox(title, text, 0);
      });
    return 0;
  }
  return RunOptionsDialog(settingsFile);
}

} // namespace

int main(int argc, char** argv) {
  platform::RestrictLibrarySearch();
  platform::EndInWordsWhenASystemLibraryIsMissing(LastResortTitle);
  platform::IgnoreBrokenPipes();
  InitializeGameConsts();
  int exitCode = 0;
  try {
    exitCode = RunLauncher(argc, argv);
  } catch (...) {
    const std::string executable = platform::ExecutablePath();
    const TErrorReport report = DescribeException(std::current_exception());
    const std::string text = LastResortText(report, executable.substr(ExtractFilePath(executable).size()));
    WriteErrorText(LastResortErrorText(text, report));
    exitCode = 1;
    ShowErrorBox(LastResortTitle, text, exitCode);
  }
  FinalizeGameConsts();
  return exitCode;
}
