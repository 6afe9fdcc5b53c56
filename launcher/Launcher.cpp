// The program the player starts. It reads one flag of the settings file and
// either starts the game at once or hands over to the options dialog.

#include "CFGManager.h"
#include "CommonMethodsLight.h"
#include "Folders.h"
#include "GameConsts.h"
#include "LastResort.h"
#include "Library.h"
#include "OptionsModule.h"
#include "ShellRun.h"

#include <cstdio>
#include <cstdlib>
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

bool DisplayConfigured() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      return true;
  return false;
}

// A function of the options module beside the executable, which is loaded on
// first use and kept until the process ends. Null, with standard error told
// why, when the module or the function cannot be had.
template <class Function> Function OptionsModuleFunction(const char* symbol) {
  static const std::string path =
      ExecutableFolder() + platform::SharedLibraryFileName(OptionsModuleName);
  static auto* library = new platform::TSharedLibrary;
  static const std::string loadError = library->Open(path);
  if (!loadError.empty()) {
    std::fprintf(stderr, "Cannot load \"%s\": %s\n", path.c_str(), loadError.c_str());
    return nullptr;
  }
  const auto function = reinterpret_cast<Function>(library->Symbol(symbol));
  if (function == nullptr)
    std::fprintf(stderr, "\"%s\" has no function %s.\n", path.c_str(), symbol);
  return function;
}

// Shows text in a message box when there is a display to show it on.
void ShowErrorBox(const std::string& title, const std::string& text) {
  if (!DisplayConfigured())
    return;
  if (const auto show = OptionsModuleFunction<TShowErrorBoxFunction>(ShowErrorBoxSymbol))
    show(title.c_str(), text.c_str());
}

int RunOptions(int argc, char** argv) {
  const auto run = OptionsModuleFunction<TRunOptionsFunction>(RunOptionsSymbol);
  if (run == nullptr)
    return 1;
  const TOptionsFolders folders{GameDataPath.c_str(), GameCachePath.c_str(), LevelsPath.c_str()};
  return run(argc, argv, &folders);
}

int RunLauncher(int argc, char** argv) {
  std::uint8_t runLauncherNextTime = 0;
  {
    TCFGManager config;
    config.LoadFromFile(GameDataPath + std::string(GameConfigFileName));
    runLauncherNextTime = config.RunLauncherNextTime;
  }
  const bool showOptions = argc == 2 && SameText(argv[1], "-options");
  if (!showOptions && runLauncherNextTime == 0) {
    StartGame();
    return 0;
  }
  return RunOptions(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
  InitializeGameConsts();
  SetShellErrorBox(&ShowErrorBox);
  int exitCode = 0;
  try {
    exitCode = RunLauncher(argc, argv);
  } catch (...) {
    const std::string executable = platform::ExecutablePath();
    const std::string text = LastResortText(DescribeException(std::current_exception()),
                                            executable.substr(ExtractFilePath(executable).size()));
    std::fputs(text.c_str(), stderr);
    ShowErrorBox(LastResortTitle, text);
    exitCode = 1;
  }
  FinalizeGameConsts();
  return exitCode;
}
