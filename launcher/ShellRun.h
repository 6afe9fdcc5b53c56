#pragma once
// Starting the game. Starting shows nothing: it returns its failure, and the
// caller (the direct path, or the dialog after Launch!) decides how to show it.

#include "platform/Errors.h"

#include <functional>
#include <string>

// Starts fileName from folder, with that folder as its working folder, and
// does not wait for it. parameters is the argument text; empty gives none.
// Returns the failure; the empty error (false) when the program was started.
platform::TSystemError ShellRun(const std::string& fileName, const std::string& parameters,
                                const std::string& folder);

// Starts the game "Ombrel.exe" from the launcher's own folder, with no
// parameters, through ShellRun. Nothing is started when that folder is
// unknown or when the game file is the launcher itself.
platform::TSystemError StartGame();

// Shows a failure to start the game as the desktop's shell would: one line
// on standard error and, unless the system has shown one of its own, the
// message in a box titled "Ombrel.exe", which showBox draws.
using TShowBox = std::function<void(const std::string& title, const std::string& text)>;
void ReportStartFailure(const platform::TSystemError& error, const TShowBox& showBox);
