/*
 * Changes variables and converts paths on POSIX, where an empty value stays set and a path's bytes
 * pass through unconverted.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>

void test::SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

std::filesystem::path test::ToFsPath(const std::string& path) { return path; }

std::string test::FromFsPath(const std::filesystem::path& path) { return path.string(); }
