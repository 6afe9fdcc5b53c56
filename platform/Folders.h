#pragma once
// Where things are: the user's per-user data folder and the running program.

#include <string>

namespace platform {

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// The current user's application-data folder, absolute and without a
// trailing separator, or empty when the system cannot tell.
std::string UserAppDataFolder();

// The full path of the running executable as the system reports it for the
// process (never the text it was started with), or empty when unknown.
std::string ExecutablePath();

} // namespace platform
