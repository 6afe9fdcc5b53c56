#pragma once
// Starting the game.

#include <string>

// Starts fileName from folder, with that folder as its working folder, and
// does not wait for it. parameters is the argument text; empty gives none.
// Returns whether the program was started. A failure is reported as the
// desktop's shell would: on standard error and, where the host has set one
// and the system has not shown its own, in a message box.
bool ShellRun(const std::string& fileName, const std::string& parameters,
              const std::string& folder);

// Shows ShellRun's failure message in a box; the host decides how.
using TShellErrorBox = void (*)(const std::string& title, const std::string& text);
void SetShellErrorBox(TShellErrorBox box);

// The folder of the running executable, ending in a path separator; empty
// when the system cannot tell it.
std::string ExecutableFolder();

// Why nothing is taken from the launcher's own folder when it is unknown.
inline constexpr const char* UnknownFolderText = "The launcher cannot tell its own folder";

// Starts the game "Ombrel.exe" from the launcher's own folder, with no
// parameters, through ShellRun. Nothing is started, and the failure is
// reported as ShellRun's are, when that folder is unknown or when the game
// file is the launcher itself.
bool StartGame();
