#pragma once
// A GetLastError code as the platform layer reports it, with the system's
// own text for it.

#include "platform/Errors.h"

#include <string>
#include <windows.h>

namespace platform {

inline std::string SystemText(DWORD code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? std::string(text, length)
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

} // namespace platform
