#include "platform/Processes.h"

#include "platform/win32/ComApartment.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"

#include <shellapi.h>
#include <windows.h>

namespace platform {

namespace {

// The shell's own result code of a failed start as a system error code. The
// last error after the call may instead be that of the shell's message box
// (under Wine without a display, "Invalid window handle").
DWORD ShellFailure(HINSTANCE result, DWORD lastError) {
  switch (reinterpret_cast<std::uintptr_t>(result)) {
  case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
  case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
  case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
  case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
  case ERROR_BAD_FORMAT: return ERROR_BAD_FORMAT;
  case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
  case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
  case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
  default: return lastError != 0 ? lastError : ERROR_FILE_NOT_FOUND;
  }
}

// The shell takes no path of MAX_PATH characters or more, whatever the
// manifest says. A longer folder is given in its short (8.3) form, where the
// volume keeps short names; empty when it still does not fit.
std::wstring ShellFolder(const std::wstring& folder, std::size_t fileNameLength) {
  if (folder.size() + fileNameLength < MAX_PATH)
    return folder;
  std::wstring full;
  if (!SystemPath(Narrow(folder), full))
    return {};
  std::wstring shortened(full.size() + 1, L'\0');
  const DWORD length = ::GetShortPathNameW(full.c_str(), shortened.data(), static_cast<DWORD>(shortened.size()));
  if (length == 0 || length >= shortened.size())
    return {};
  shortened.resize(length);
  // Without the long-path prefix, which the shell does not know.
  shortened = Widen(ProgramPath(shortened));
  return shortened.size() + fileNameLength < MAX_PATH ? shortened : std::wstring();
}

} // namespace

void IgnoreBrokenPipes() {}

// The shell starts the program: its default verb, the parameter text as it
// is, the folder as working folder, shown normally, no owner window, and the
// shell's own error messages left on. The file is named by its full path in
// the folder, so that the shell searches no other folder for it.
TSystemError StartProgram(const std::string& fileName, const std::string& parameters,
                          const std::string& folder) {
  std::wstring wideFolder;
  std::wstring systemFolder;
  std::wstring wideFile;
  std::wstring wideParameters;
  if (!Widen(folder, wideFolder) || !SystemPath(folder.empty() ? "." : folder, systemFolder))
    return Win32Error(OpenFolderAction, folder, ERROR_NO_UNICODE_TRANSLATION);
  const std::string path = folder + fileName;
  if (!Widen(fileName, wideFile) || !Widen(parameters, wideParameters))
    return Win32Error(StartAction, path, ERROR_NO_UNICODE_TRANSLATION);
  const DWORD attributes = ::GetFileAttributesW(systemFolder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return LastWin32Error(OpenFolderAction, folder);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Win32Error(OpenFolderAction, folder, ERROR_DIRECTORY);
  const std::wstring shellFolder = folder.empty() ? std::wstring() : ShellFolder(wideFolder, wideFile.size());
  if (!folder.empty() && shellFolder.empty())
    return Win32Error(StartAction, path, ERROR_FILENAME_EXCED_RANGE);

  // The shell may hand the start to extensions of its own (an attachment
  // check of a downloaded file, say), which need COM on this thread.
  const TComApartment apartment;
  const std::wstring file = shellFolder + wideFile;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The launcher ends right after this call: let the shell finish first.
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = nullptr;
  info.lpVerb = nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = wideParameters.c_str();
  info.lpDirectory = shellFolder.empty() ? nullptr : shellFolder.c_str();
  info.nShow = SW_SHOWNORMAL;
  const BOOL started = ::ShellExecuteExW(&info);
  const DWORD code = ::GetLastError();
  if (started && reinterpret_cast<std::uintptr_t>(info.hInstApp) > 32)
    return {};
  // The shell has said why in a box of its own.
  return Win32Error(StartAction, path, ShellFailure(info.hInstApp, code)).MarkShown();
}

namespace {

bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
  std::wstring wide;
  if (!SystemPath(path, wide))
    return false;
  // No access asked: only the file's identity is read, whoever holds it open.
  const HANDLE file = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool known = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  return known;
}

} // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return FileIdentity(first, a) && FileIdentity(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace platform
