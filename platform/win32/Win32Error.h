#pragma once
// A GetLastError code as the platform layer reports it, with the system's
// own text for it.

#include "platform/Errors.h"
#include "platform/win32/WideText.h"

#include <string>
#include <windows.h>

namespace platform {

// The system's text for code in the user's language, as UTF-8.
inline std::string SystemText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? Narrow(std::wstring_view(text, length))
                                                     : "Error " + std::to_string(code);
  ::LocalFree(text);
  return result;
}

inline TSystemError Win32Error(const char* action, const std::string& subject, DWORD code) {
  return TSystemError(action, subject, static_cast<long>(code), SystemText(code));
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
