#pragma once
// The user the launcher runs as.

#include <string>

namespace platform::posix {

// The user's home folder: $HOME when absolute, else the password
// database's; empty when neither is known.
std::string HomeFolder();

// The user's login name: $USER when set, else the password database's,
// else "user".
std::string UserName();

} // namespace platform::posix
