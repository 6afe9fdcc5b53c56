#pragma once
// A GetLastError code as the platform layer reports it, with the system's
// own text for it. For the platform's Windows units only.

#include "platform/Errors.h"
#include "platform/win32/WideText.h"

#include <string>
#include <windows.h>

namespace platform {

inline TSystemError Win32Error(const char* action, const std::string& subject, DWORD code) {
  return TSystemError(action, subject, SystemText(code));
}

inline TSystemError LastWin32Error(const char* action, const std::string& subject) {
  return Win32Error(action, subject, ::GetLastError());
}

// The path in the file functions' form, or the error of a path that is not
// UTF-8 and so names no file.
inline TSystemError ToSystemPath(const char* action, const std::string& path, std::wstring& wide) {
  if (SystemPath(path, wide))
    return {};
  return Win32Error(action, path, ERROR_NO_UNICODE_TRANSLATION);
}

} // namespace platform
