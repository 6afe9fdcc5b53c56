#include "platform/Folders.h"

#include <shlobj.h>
#include <windows.h>

namespace platform {

const char PathSeparator = '\\';
const std::string_view PathDelimiters = "\\:";

std::string UserAppDataFolder(const std::string& /*programPath*/) {
  char folder[MAX_PATH] = {};
  if (::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
    return {};
  return folder;
}

std::string ExecutablePath() {
  // A result that fills the buffer may have been cut short, and is then not
  // terminated: try again with more room.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768 * 4)
      return {};
    path.resize(path.size() * 2);
  }
}

} // namespace platform
