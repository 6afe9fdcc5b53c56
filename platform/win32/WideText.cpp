/*
 * Converts text between UTF-8 and UTF-16, and paths between the program's form and the system's.
 * Both directions call the system's converter twice, first for the length and then for the text.
 * SystemPath goes through the strict Widen, so malformed bytes stop a path early, while
 * ProgramPath takes the prefixes off again and ends in Narrow. No state is kept between calls.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform {

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongSharePrefix = L"\\\\?\\UNC\\";

bool ToWide(std::string_view text, std::wstring& wide, DWORD flags) {
  // The converter fails on a size of zero, which would make empty text look malformed.
  if (text.empty()) {
    wide.clear();
    return true;
  }
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
  if (length <= 0)
    return false;
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, result.data(), length);
  wide = std::move(result);
  return true;
}

} // namespace

std::string SystemText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The text is copied before its buffer is freed; a code without a message, say 99999, gives
  // "Error 99999".
  std::string result = length > 0 && text != nullptr ? Narrow(std::wstring_view(text, length))
                                                     : "Error " + std::to_string(code);
  ::LocalFree(text);
  return result;
}

bool Widen(std::string_view text, std::wstring& wide) { return ToWide(text, wide, MB_ERR_INVALID_CHARS); }

std::wstring Widen(std::string_view text) {
  std::wstring wide;
  ToWide(text, wide, 0);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return {};
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

bool SystemPath(const std::string& path, std::wstring& wide) {
  std::wstring given;
  if (!Widen(path, given))
    return false;
  // Already in the system's own form ("\\?\..." or a device "\\.\..."): as it is.
  if (given.empty() || given.starts_with(LongPrefix) || given.starts_with(L"\\\\.\\")) {
    wide = std::move(given);
    return true;
  }
  std::wstring full(given.size() + MAX_PATH, L'\0');
  DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // When the buffer is too small, the result is the size needed with the terminator; otherwise it
  // is the length without it, so the second call's result is below the new size.
  if (length >= full.size()) {
    full.resize(length);
    length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) {
    wide = std::move(given);
    return true;
  }
  full.resize(length);
  // A device name such as "NUL" comes back as "\\.\NUL", which a further prefix would spoil.
  if (full.starts_with(L"\\\\.\\") || full.starts_with(LongPrefix))
    wide = std::move(full);
  else if (full.starts_with(L"\\\\"))
    wide = std::wstring(LongSharePrefix) + full.substr(2);
  else
    wide = std::wstring(LongPrefix) + full;
  return true;
}

std::string ProgramPath(std::wstring_view path) {
  // Tested first, since it begins with LongPrefix too: otherwise "\\?\UNC\server\x" would become
  // "UNC\server\x".
  if (path.starts_with(LongSharePrefix))
    return "\\\\" + Narrow(path.substr(LongSharePrefix.size()));
  if (path.starts_with(LongPrefix))
    return Narrow(path.substr(LongPrefix.size()));
  return Narrow(path);
}

} // namespace platform
