// The Windows dialog host: the native dialog is linked into the program, and
// the shell shows its own messages when the game cannot start.

#include "launcher/DialogHost.h"
#include "launcher/win32/LaunchOmbrelDialog.h"

#include "platform/win32/Win32Error.h"

#include <commctrl.h>
#include <cstdio>
#include <windows.h>

void InitializeDialogHost() {}

void ShowErrorBox(const std::string& title, const std::string& text, int /*exitCode*/) {
  ::MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

namespace {

// The common controls (the track bar) are loaded for the dialog only, so
// that the direct path to the game does not load them.
void LoadCommonControls() {
  const HMODULE library = ::LoadLibraryA("comctl32.dll");
  using TInitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto initialize = library != nullptr
                              ? reinterpret_cast<TInitCommonControlsEx>(
                                    reinterpret_cast<void*>(::GetProcAddress(library, "InitCommonControlsEx")))
                              : nullptr;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  if (initialize != nullptr)
    initialize(&controls);
}

} // namespace

int RunOptionsDialog() {
  LoadCommonControls();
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
