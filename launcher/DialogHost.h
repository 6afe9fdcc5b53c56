#pragma once
// How the launcher shows a window: the options dialog and an error box. Each
// system has its own host; the direct path to the game touches it only for
// a box: that the game cannot start, or the last-resort report of a
// settings file that cannot be read.

#include <string>

// Shows text in a modal box with the error icon and one OK button, titled
// title, when there is a display to show it on; returns once it is closed.
// exitCode is the code the launcher ends with after the box: should the
// window system fail while it starts for the box, the host may end the
// process with it at once, having said why on standard error.
void ShowErrorBox(const std::string& title, const std::string& text, int exitCode);

// Runs the options dialog as the application's main form, on the settings
// file named, until the application ends, and returns the program's exit
// code.
int RunOptionsDialog(const std::string& settingsFile);

// What fails, in the report, when the dialog cannot be shown.
inline constexpr const char* ShowOptionsAction = "Cannot show the options";
