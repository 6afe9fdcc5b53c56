/*
 * Widens both texts for a blocking, modal message box.
 */
#include "launcher/win32/ErrorBox.h"

#include "platform/win32/WideText.h"

void RunErrorBox(HWND owner, const std::string& title, const std::string& text) {
  // The dialog is hidden while FormCreate and FormDestroy run, so their errors appear ownerless.
  if (owner != nullptr && !::IsWindowVisible(owner))
    owner = nullptr;
  ::MessageBoxW(owner, platform::Widen(text).c_str(), platform::Widen(title).c_str(),
                static_cast<UINT>(MB_ICONERROR | MB_OK | (owner == nullptr ? MB_TASKMODAL : 0)));
}
