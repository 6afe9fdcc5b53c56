// The Windows dialog host: the native dialog is linked into the program.
// The shell shows its own messages when it cannot start the game; every
// other failure to start it gets a box from here.

#include "launcher/DialogHost.h"
#include "launcher/ShellRun.h"
#include "launcher/win32/LaunchOmbrelDialog.h"

#include "platform/Library.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <cstdio>
#include <windows.h>

void InitializeDialogHost() {
  SetShellErrorBox([](const std::string& title, const std::string& text) { ShowErrorBox(title, text, 0); });
}

void ShowErrorBox(const std::string& title, const std::string& text, int /*exitCode*/) {
  ::MessageBoxW(nullptr, platform::Widen(text).c_str(), platform::Widen(title).c_str(),
                MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

namespace {

// The common controls (the track bar) are loaded for the dialog only, so
// that the direct path to the game does not load them; from the system's
// folder only, in the version the manifest asks for.
void LoadCommonControls(platform::TSharedLibrary& library) {
  if (library.OpenSystem("comctl32.dll"))
    return;
  using TInitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto initialize = reinterpret_cast<TInitCommonControlsEx>(library.Symbol("InitCommonControlsEx"));
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  if (initialize != nullptr)
    initialize(&controls);
}

} // namespace

int RunOptionsDialog() {
  platform::TSharedLibrary commonControls;
  LoadCommonControls(commonControls);
  {
    TLaunchOmbrelDialog dialog;
    if (!dialog.Created()) {
      const std::string reason = platform::SystemText(::GetLastError());
      std::fprintf(stderr, "Cannot show the options: %s\n", reason.c_str());
      return 1;
    }
    dialog.ShowCentred();
    dialog.Run();
  } // the dialog's destruction saves the settings
  return 0;
}
