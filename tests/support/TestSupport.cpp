#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace test {

using namespace std::string_literals;

TTempFolder::TTempFolder() {
  // A random name that is a short (8.3) name already, "lt" and six
  // lowercase letters or digits, taken only if no other test's folder has
  // it. Wine makes up the short name of a longer one from a hash, which two
  // of the many folders that tests keep side by side can share: a path
  // through one of them then shortens into the other, where what the test
  // made is not found.
  constexpr std::string_view Characters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, Characters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "lt";
    while (name.size() < 8)
      name += Characters[pick(random)];
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(path)) {
      FPath = path;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder in " + std::filesystem::temp_directory_path().string());
}

TTempFolder::~TTempFolder() {
  // The overload with an error code keeps remove_all from throwing: an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TTempFolder::Folder() const {
  return FromFsPath(FPath) + static_cast<char>(std::filesystem::path::preferred_separator);
}

std::vector<std::string> TTempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FPath))
    names.push_back(FromFsPath(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(ToFsPath(path), std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(ToFsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

TSettingsBytes SettingsBytes(const TSettings& s) {
  return {.Width = s.Width,
          .Height = s.Height,
          .Depth = s.Depth,
          .Refresh = s.Refresh,
          .Code = s.Code,
          .Joystick = s.Joystick,
          .ExtraBytes = "\x11\x22\x33"s,
          .RunLauncher = s.RunLauncher,
          .Header = "\x0A\x01\x02\x03"s,
          .ListA = Counted("Alice\r\nBob\r\n"),
          .ExtraValues = std::string(12, '\x44'),
          .ExtraBlock = std::string(10, '\x44'),
          .ExtraText = Counted("text"),
          .MoreValues = std::string(8, '\x55'),
          .ExtraByte = 0x55};
}

TScopedEnv::TScopedEnv(const char* name, std::optional<std::string> value) : FName(name) {
  // Copied before the change, which may invalidate getenv's pointer. A variable not set before
  // leaves FOld empty, so the destructor unsets it again.
  if (const char* old = std::getenv(name))
    FOld = old;
  SetEnvironment(FName, value);
}

TScopedEnv::~TScopedEnv() { SetEnvironment(FName, FOld); }

bool WaitForFile(const std::string& path, double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  const std::filesystem::path file = ToFsPath(path);
  std::error_code ignored;
  for (;;) {
    // Opened as the test will read it: on Windows a report just renamed into
    // place cannot be opened while the renaming call still holds it.
    if (std::filesystem::exists(file, ignored) && std::filesystem::file_size(file, ignored) > 0 &&
        std::ifstream(file, std::ios::binary).is_open())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

} // namespace test
