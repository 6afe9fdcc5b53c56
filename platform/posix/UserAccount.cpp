/*
 * Looks up the user's home folder and login name, asking the environment first and then the
 * password entry of the real user ID.
 */
#include "platform/posix/UserAccount.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::posix {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

} // namespace

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home))
    return home;
  // A relative folder is refused here too, so callers get an absolute path or nothing.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && IsAbsolute(entry->pw_dir))
    return entry->pw_dir;
  return {};
}

std::string UserName() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0')
    return user;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr)
    return entry->pw_name;
  return "user";
}

} // namespace platform::posix
