#include "platform/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

const char PathSeparator = '/';
const std::string_view PathDelimiters = "/";

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home))
    return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && IsAbsolute(entry->pw_dir))
    return entry->pw_dir;
  return {};
}

} // namespace

std::string UserAppDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); IsAbsolute(data))
    return data;
  std::string home = HomeFolder();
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
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

} // namespace platform
