#pragma once
// Helpers shared by the tests on every system: a temporary folder removed at
// the end, whole files as byte strings, settings files built byte by byte,
// and an environment variable set for one scope.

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

// Little-endian pieces for building settings files byte by byte.
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);
// A 32-bit length followed by the bytes.
std::string Counted(const std::string& bytes);

// The 63 bytes a new settings manager saves: zero everywhere but the
// best-player header value 10 at offset 12. (Inline, so that it is ready
// before the test tables of any file that includes this.)
inline const std::string NewManagerFile = std::string(12, '\0') + std::string("\x0A\0\0\0", 4) +
                                          std::string(47, '\0');

// The fields the launcher reads and writes, items 1 to 10 of the file.
struct TSettings {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t Depth = 0;
  std::uint8_t Refresh = 0;
  std::uint8_t Code = 0;
  std::uint8_t Joystick = 0;
  std::uint8_t RunLauncher = 0;
};

// A whole settings file with these fields, extra bytes 0x11 0x22 0x33 between
// them, and a tail of carried fields (lists, numbers, text) that the launcher
// must write back unchanged.
std::string SettingsFile(const TSettings& settings);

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
