#pragma once
// Where Wine keeps the Windows installation and the files of its user.

#include <string>

namespace platform::posix {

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

} // namespace platform::posix
