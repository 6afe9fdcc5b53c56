#pragma once
// The launcher's one error box on Windows, for the dialog and for the direct
// path's reports alike.

#include <windows.h>

#include <string>

// Text with the error icon and one OK button, titled title, owned by owner
// while owner is on screen (else modal to the whole program); returns once
// it is closed.
void RunErrorBox(HWND owner, const std::string& title, const std::string& text);
