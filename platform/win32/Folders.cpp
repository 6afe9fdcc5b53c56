#include "platform/Folders.h"

#include "platform/win32/WideText.h"

#include <shlobj.h>
#include <windows.h>

namespace platform {

const char PathSeparator = '\\';
const std::string_view PathDelimiters = "\\:";

std::string UserAppDataFolder(const std::string& /*programPath*/) {
  // The known folder has no length limit, where CSIDL_APPDATA's buffer has
  // MAX_PATH.
  wchar_t* folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  std::string path = SUCCEEDED(result) && folder != nullptr ? ProgramPath(folder) : std::string();
  ::CoTaskMemFree(folder);
  return path;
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
