#pragma once
// What the launcher and its options module say to each other. The module is
// the only code that links the window toolkit; the launcher loads it from its
// own folder only when a window is needed, so the direct path to the game
// never pays for it. Only C types cross: each side has its own C++ runtime.

inline constexpr const char* OptionsModuleName = "LauncherOptions";

extern "C" {

// Shows a modal message box with the error icon and one OK button, and
// returns 0 once the user has closed it; non-zero when no display can be used.
// Should the window system fail as it starts, the process ends with exitCode
// once standard error has been told why.
using TShowErrorBoxFunction = int (*)(const char* title, const char* text, int exitCode);
inline constexpr const char* ShowErrorBoxSymbol = "LauncherShowErrorBox";

// Runs the options dialog on the settings file named until the application
// ends, and returns the program's exit code; 1 when there is no display, and
// the process ends with 1 should the window system fail as it starts.
using TRunOptionsFunction = int (*)(const char* settingsFile);
inline constexpr const char* RunOptionsSymbol = "LauncherRunOptions";

}
