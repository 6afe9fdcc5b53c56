#include "platform/Folders.h"

#include "platform/win32/WideText.h"

#include <shlobj.h>
#include <windows.h>

namespace platform {

const char PathSeparator = '\\';
// Where ExtractFilePath cuts a name: after the last backslash or drive colon.
// The folders it is given come from the system, which writes backslashes;
// the file layer also takes a slash (win32/Files.cpp), for link targets.
const std::string_view PathDelimiters = "\\:";

namespace {

// "C:\x" or "\\server\share": a path that no working folder or current
// drive changes.
bool IsAbsolute(const std::string& path) {
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\';
  return drive || (path.size() > 2 && path.starts_with("\\\\"));
}

std::string RoamingAppData(DWORD flags) {
  wchar_t* folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, flags, nullptr, &folder);
  std::string path = SUCCEEDED(result) && folder != nullptr ? ProgramPath(folder) : std::string();
  ::CoTaskMemFree(folder);
  return path;
}

} // namespace

std::string UserAppDataFolder(const std::string& /*programPath*/) {
  // The known folder has no length limit, where CSIDL_APPDATA's buffer has
  // MAX_PATH. A folder that is recorded but cannot be reached (a roaming
  // profile on a share that is offline, a drive that is gone) is still
  // the player's: it is taken unverified, so that opening the settings
  // fails naming it, rather than the folder becoming empty.
  std::string path = RoamingAppData(0);
  if (path.empty())
    path = RoamingAppData(KF_FLAG_DONT_VERIFY);
  return IsAbsolute(path) ? path : std::string();
}

std::string ExecutablePath() {
  // A result that fills the buffer may have been cut short, and is then not
  // terminated: try again with more room, up to the longest path there is.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      return ProgramPath(path);
    }
    if (path.size() > 32768)
      return {};
    path.resize(path.size() * 2);
  }
}

} // namespace platform
