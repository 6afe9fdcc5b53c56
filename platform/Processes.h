#pragma once
// Starting another program.

#include "platform/Errors.h"

#include <string>

namespace platform {

// Makes this process's writes to a pipe that nobody reads any more fail
// with an error instead of ending the process, so that the launcher still
// ends with its own exit code when, say, its standard error is such a pipe.
// On Linux SIGPIPE is ignored (a program started later gets the default
// back); on Windows such a write only fails, and nothing is to be done.
void IgnoreBrokenPipes();

// Starts the program file fileName that lies in folder, with that folder as
// its working folder, and returns without waiting for it. No other folder is
// searched for it. parameters is the argument text as the system splits it
// into arguments; empty gives none. The program gets this process's
// environment and nothing else of its state that the system lets it keep.
// On failure the error names the folder ("Cannot open folder") when that is
// the problem, otherwise the program's path ("Cannot start").
//
// On Linux for example StartProgram("Ombrel.exe", "", "/usr/lib/games/tavelune/").
// There a Windows program is run by Wine (the loader $WINE names, else
// "wine" on $PATH), given the program's full path before the parameters;
// no Wine to run it is the error, which says how to get it.
// On Windows StartProgram("Ombrel.exe", "", "C:\Games\Tavelune\") goes through
// the shell, which may itself tell the user why a program cannot start.
TSystemError StartProgram(const std::string& fileName, const std::string& parameters,
                          const std::string& folder);

// Whether two paths name one and the same file, links followed (a hard link
// or a symbolic link to it, not a copy): on Linux the same device and inode,
// on Windows the same volume and file index. False when either cannot be
// looked at.
bool IsSameFile(const std::string& first, const std::string& second);

} // namespace platform
