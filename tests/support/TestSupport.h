#pragma once
// Helpers shared by the tests: a temporary folder removed at the end, whole
// files as byte strings, and an environment variable set for one scope.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Names each case of a parameterised test after its row's `name`.
struct CaseName {
  template <class Row> std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The folder's path with a trailing separator, as the game's folders are.
  std::string Folder() const { return FPath.string() + "/"; }
  std::string File(const std::string& name) const { return (FPath / name).string(); }
  // Every name in the folder, sorted.
  std::vector<std::string> Names() const;

private:
  std::filesystem::path FPath;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Little-endian pieces for building settings files byte by byte.
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);
// A 32-bit length followed by the bytes.
std::string Counted(const std::string& bytes);

// Sets (or with nullopt unsets) an environment variable until destroyed.
class TScopedEnv {
public:
  TScopedEnv(const char* name, std::optional<std::string> value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
  std::string FName;
  std::optional<std::string> FOld;
};

} // namespace test
