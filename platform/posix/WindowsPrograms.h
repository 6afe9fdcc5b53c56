#pragma once
// Windows programs on Linux, which Wine runs: telling one from a native
// program, finding Wine, and where Wine keeps the files of the Windows user.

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

// The Wine prefix, the folder that holds the Windows installation Wine runs
// programs in: $WINEPREFIX when set, else ".wine" in the home folder.
std::string WinePrefix();

// The folder that Wine gives programs of the prefix as the user's roaming
// application data, as a Linux path, without a trailing separator: the
// prefix's own record of it (the "AppData" shell folder in user.reg), else
// Wine's default "C:\users\<user>\AppData\Roaming", with drive C: taken
// from the prefix's record of its drives (dosdevices/c:), else drive_c.
// Nothing is created: a prefix that Wine has not made yet gives the path
// that Wine will make.
std::string WineAppDataFolder(const std::string& prefix);

// The current user's home folder: $HOME when absolute, else the password
// database's; empty when neither is known.
std::string HomeFolder();

} // namespace platform::posix
