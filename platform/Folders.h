#pragma once
// Where things are: the user's application-data folder, the running program,
// and how the system writes paths.

#include <string>
#include <string_view>

namespace platform {

// The separator that ends a folder path: '/' on Linux, '\' on Windows.
extern const char PathSeparator;
// The characters after which a file name begins: "/" on Linux, "\:" on
// Windows (a drive colon, as in "C:Launcher.exe").
extern const std::string_view PathDelimiters;

// The current user's application-data folder as the program at programPath
// finds it, absolute and as a rule without a trailing separator, or empty
// when the system cannot tell; never a relative path. On Windows the roaming
// application-data known folder, for example
// "C:\Users\player\AppData\Roaming", also when it cannot be reached (a
// profile on a share that is offline): then as the system records it. On
// Linux for example "/home/player/.local/share" ($XDG_DATA_HOME when
// absolute, else under $HOME or the password database's home); but for a
// Windows program, which Wine runs, the folder Wine gives it as its roaming
// application data, as a Linux path
// ("/home/player/.wine/drive_c/users/player/AppData/Roaming").
std::string UserAppDataFolder(const std::string& programPath);

// The full path of the running executable as the system reports it for the
// process (never the text it was started with), or empty when unknown: on
// Linux for example "/usr/lib/games/tavelune/Launcher", on Windows
// "C:\Games\Tavelune\Launcher.exe".
std::string ExecutablePath();

} // namespace platform
