#pragma once
// Starting another program.

#include "Files.h"

#include <string>

namespace platform {

struct TStartResult {
  ErrorCode Code = 0;      // 0 when the program was started
  bool FolderFailed = false; // the folder, not the program, was the problem
};

// Starts the program file `fileName` in `folder`, with that folder as its
// working folder, without waiting for it: no shell and no search path, in a
// session of its own, with default signal handling, an empty signal mask,
// only standard input, output and error inherited, and this process's
// environment. `arguments` are the words of the parameter text, split at blanks.
TStartResult StartProgram(const std::string& fileName, const std::string& arguments,
                          const std::string& folder);

} // namespace platform
