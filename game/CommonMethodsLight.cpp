/*
 * Completes and cuts paths by their bytes alone, without asking the file system.
 */
#include "game/CommonMethodsLight.h"

#include "platform/Folders.h"

std::string EnsureTrailingBackslash(const std::string& path) {
  if (path.empty() || path.back() == platform::PathSeparator)
    return path;
  return path + platform::PathSeparator;
}

std::string ExtractFilePath(const std::string& fileName) {
  const auto cut = fileName.find_last_of(platform::PathDelimiters);
  // With '/' as the delimiter, "a/b" is cut at 1 and gives "a/".
  return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}
