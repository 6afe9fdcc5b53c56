#pragma once
// Windows programs on Linux, which Wine runs: telling one from a native
// program, and finding Wine.

#include <string>

namespace platform::posix {

// Whether the file at path is a Windows program: "MZ" at its start, and the
// signature "PE\0\0" where the offset at byte 0x3C points. Reads those few
// bytes only; false for anything that cannot be read.
bool IsWindowsProgram(const std::string& path);

// The program that runs Windows programs: the one $WINE names when it is
// set (a path, or a bare name looked for on $PATH), else "wine" found on
// $PATH; empty when none is found.
std::string WineLoader();

} // namespace platform::posix
