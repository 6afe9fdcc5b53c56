// The Windows dialog host: the native dialog is linked into the program.
// The shell shows its own messages when it cannot start the game; every
// other failure to start it gets a box from here.

#include "launcher/DialogHost.h"
#include "launcher/LastResort.h"
#include "launcher/win32/ErrorBox.h"
#include "launcher/win32/LaunchOmbrelDialog.h"

#include "platform/win32/ComApartment.h"
#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <windows.h>

void ShowErrorBox(const std::string& title, const std::string& text, int /*exitCode*/) {
  RunErrorBox(nullptr, title, text);
}

int RunOptionsDialog(const std::string& settingsFile) {
  // Buy asks the shell to open the page, on this thread.
  const platform::TComApartment apartment;
  // The track bar's class. comctl32 is loaded here, on the call, so that the
  // direct path to the game does not load it: from the system's folder, in
  // the version the manifest asks for.
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  {
    TLaunchOmbrelDialog dialog(settingsFile);
    if (!dialog.Created()) {
      const platform::TSystemError failure(ShowOptionsAction, platform::SystemText(::GetLastError()));
      WriteErrorLine(failure.Account());
      return 1;
    }
    dialog.ShowCentred();
    dialog.RunMessageLoop();
  } // the dialog's destruction saves the settings
  return 0;
}
