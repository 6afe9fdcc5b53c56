/*
 * Finds the user's data folder and the running program's own path. A Windows program's folder
 * comes from its Wine prefix, any other's from XDG_DATA_HOME or, failing that, the home folder. An
 * empty string from either function means that no usable path was found.
 */
#include "platform/Folders.h"

#include "platform/posix/UserAccount.h"
#include "platform/posix/WindowsPrograms.h"
#include "platform/posix/WinePrefix.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

const char PathSeparator = '/';
const std::string_view PathDelimiters = "/";

std::string UserAppDataFolder(const std::string& programPath) {
  if (!programPath.empty() && posix::IsWindowsProgram(programPath)) {
    // Wine itself refuses a prefix that is not absolute.
    std::string folder = posix::WineAppDataFolder(posix::WinePrefix());
    return folder.starts_with('/') ? folder : std::string();
  }
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return data;
  std::string home = posix::HomeFolder();
  if (home.empty())
    return {};
  return home + (home.ends_with('/') ? ".local/share" : "/.local/share");
}

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
      return {};
    // readlink cuts a long path without an error, so a full buffer counts as cut: 256 bytes into
    // 256 doubles it to 512 and reads again.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

} // namespace platform
