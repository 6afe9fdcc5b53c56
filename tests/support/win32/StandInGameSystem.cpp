/*
 * Does the same work through Windows' wide calls, handing every text back as UTF-8. Process lines
 * are empty here.
 */
#include "tests/support/StandInGame.h"

#include <filesystem>
#include <fstream>
#include <windows.h>

namespace {

std::string Narrow(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With -1 the length counts the closing zero: "Ab" gives 3, cut to 2 below. A failed call gives
  // 0, and the one byte kept then leaves an empty string.
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

std::filesystem::path FsPath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

} // namespace

// The wide environment: the narrow one is in the ANSI code page, which need
// not hold the user's name.
bool standin::Environment(const char* name, std::string& value) {
  // Widened character by character, which is right for ASCII names only.
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  const wchar_t* found = ::_wgetenv(wideName.c_str());
  if (found == nullptr)
    return false;
  value = Narrow(found);
  return true;
}

std::string standin::WorkingFolder() {
  const std::u8string folder = std::filesystem::current_path().u8string();
  return std::string(folder.begin(), folder.end());
}

std::string standin::ProcessLines() { return {}; }

void standin::WriteWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".part";
  // The stream is closed by the end of this statement, before the rename. If the rename fails, the
  // .part file stays and nothing is thrown.
  std::ofstream(FsPath(partial), std::ios::binary) << text;
  std::error_code ignored;
  std::filesystem::rename(FsPath(partial), FsPath(path), ignored);
}
