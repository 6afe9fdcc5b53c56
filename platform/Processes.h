#pragma once
// Starting another program.

#include "platform/Errors.h"

#include <string>

namespace platform {

// Starts the program file fileName that lies in folder, with that folder as
// its working folder, and returns without waiting for it. No other folder is
// searched for it. parameters is the argument text as the system splits it
// into arguments; empty gives none. The program gets this process's
// environment and nothing else of its state that the system lets it keep.
// On failure the error names the folder ("Cannot open folder") when that is
// the problem, otherwise the program's path ("Cannot start").
//
// On Linux for example StartProgram("Ombrel.exe", "", "/usr/lib/games/tavelune/");
// on Windows StartProgram("Ombrel.exe", "", "C:\Games\Tavelune\") through the
// shell, which may itself tell the user why a program cannot start.
TSystemError StartProgram(const std::string& fileName, const std::string& parameters,
                          const std::string& folder);

} // namespace platform
