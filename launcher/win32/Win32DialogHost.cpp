// The Windows dialog host: the native dialog is linked into the program, and
// the shell shows its own messages when the game cannot start.

#include "launcher/DialogHost.h"
#include "launcher/win32/LaunchOmbrelDialog.h"

#include <commctrl.h>
#include <windows.h>

void InitializeDialogHost() {}

void ShowErrorBox(const std::string& title, const std::string& text) {
  ::MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

int RunOptionsDialog() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  {
    TLaunchOmbrelDialog dialog;
    dialog.ShowCentred();
    dialog.Run();
  } // the dialog's destruction saves the settings
  return 0;
}
