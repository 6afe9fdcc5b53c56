#pragma once
// Helpers shared by the tests on every system: a temporary folder removed at
// the end, whole files as byte strings, settings files of given fields, and
// an environment variable set for one scope.

#include "tests/support/SettingsBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

// The one bound, in seconds, on every wait for an event in the tests (a
// window, a file, a program's end, a server): generous, so that a busy
// machine makes a test slower, never red. Wine's tests stretch it by the
// emulator's factor where one runs.
inline constexpr double WaitLimit = 120;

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
  std::string Folder() const;
  std::string File(const std::string& name) const { return Folder() + name; }
  // Every name in the folder, sorted.
  std::vector<std::string> Names() const;

private:
  std::filesystem::path FPath;
};

// A path as the program holds it (bytes on Linux, UTF-8 on Windows) as the
// standard library's, and back.
std::filesystem::path ToFsPath(const std::string& path);

// Waits until a file exists, is not empty and can be opened for reading, as a
// started program's report once it is written; false after timeoutSeconds.
bool WaitForFile(const std::string& path, double timeoutSeconds = WaitLimit);
std::string FromFsPath(const std::filesystem::path& path);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The seven fields the launcher reads and writes.
struct TSettings {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t Depth = 0;
  std::uint8_t Refresh = 0;
  std::uint8_t Code = 0;
  std::uint8_t Joystick = 0;
  std::uint8_t RunLauncher = 0;
};

// The file a new settings manager saves.
inline const std::string NewManagerFile = TSettingsBytes{}.Bytes();

// A whole settings file with these fields and every carried item non-zero
// (extra bytes 0x11 0x22 0x33, lists, numbers, a text), which the launcher
// must write back unchanged.
TSettingsBytes SettingsBytes(const TSettings& settings);
inline std::string SettingsFile(const TSettings& settings) { return SettingsBytes(settings).Bytes(); }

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

// The system's own setting of one environment variable.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

} // namespace test
