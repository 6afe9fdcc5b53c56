#include "platform/Processes.h"

#include "platform/win32/Win32Error.h"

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

} // namespace

void IgnoreBrokenPipes() {}

// The shell starts the program: its default verb, the parameter text as it
// is, the folder as working folder, shown normally, no owner window, and the
// shell's own error messages left on. The file is named by its full path in
// the folder, so that the shell searches no other folder for it.
TSystemError StartProgram(const std::string& fileName, const std::string& parameters,
                          const std::string& folder) {
  const DWORD attributes = ::GetFileAttributesA(folder.empty() ? "." : folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return LastWin32Error("Cannot open folder", folder);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Win32Error("Cannot open folder", folder, ERROR_DIRECTORY);

  // COM is not initialised for the shell: for a program file named by its
  // full path the shell needs no COM handler, and under Wine setting up an
  // apartment costs the direct path a sixth of its time.
  const std::string path = folder + fileName;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The launcher ends right after this call: let the shell finish first.
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = nullptr;
  info.lpVerb = nullptr;
  info.lpFile = path.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  const BOOL started = ::ShellExecuteExA(&info);
  const DWORD code = ::GetLastError();
  if (started && reinterpret_cast<std::uintptr_t>(info.hInstApp) > 32)
    return {};
  return Win32Error("Cannot start", path, ShellFailure(info.hInstApp, code));
}

} // namespace platform
