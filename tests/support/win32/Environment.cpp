#include "tests/support/TestSupport.h"

#include <stdlib.h>

// An empty value removes the variable: Windows holds no empty ones.
void test::SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

// The standard library takes a narrow path in the ANSI code page; the
// program's are UTF-8.
std::filesystem::path test::ToFsPath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string test::FromFsPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
