// Loads arbitrary bytes as a settings file through the real loading code.
// When the load succeeds, the content is saved and loaded again, and the two
// must agree field by field and byte by byte: a reader and a writer that
// disagree are caught as well as a crash.

#include "config/CFGManager.h"
#include "config/Exceptions.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The folder of the inputs and saves: the one SETTINGS_FUZZ_FOLDER names
// (script/fuzz's, which it removes however the fuzzer ends), else one made
// in memory where the system has it, removed when the program exits.
std::string MadeFolder;

void RemoveMadeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(MadeFolder, ignored);
}

const std::string& Folder() {
  static const std::string folder = [] {
    if (const char* given = std::getenv("SETTINGS_FUZZ_FOLDER"); given != nullptr && *given != '\0')
      return std::string(given) + "/";
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "settings-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    MadeFolder = pattern;
    std::atexit(RemoveMadeFolder);
    return pattern + "/";
  }();
  return folder;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameFields(const TCFGManager& a, const TCFGManager& b) {
  return a.ScreenWidth == b.ScreenWidth && a.ScreenHeight == b.ScreenHeight &&
         a.ColourDepth == b.ColourDepth && a.RefreshFrequency == b.RefreshFrequency &&
         a.ResolutionCode == b.ResolutionCode && a.JoystickSensitivity == b.JoystickSensitivity &&
         a.ExtraByte1 == b.ExtraByte1 && a.ExtraByte2 == b.ExtraByte2 &&
         a.ExtraByte3 == b.ExtraByte3 && a.RunLauncherNextTime == b.RunLauncherNextTime &&
         a.BestPlayers.HeaderValue == b.BestPlayers.HeaderValue &&
         a.BestPlayers.HeaderPadding == b.BestPlayers.HeaderPadding &&
         a.BestPlayers.ListA == b.BestPlayers.ListA && a.BestPlayers.ListB == b.BestPlayers.ListB &&
         a.ExtraValue1 == b.ExtraValue1 && a.ExtraValue2 == b.ExtraValue2 &&
         a.ExtraValue3 == b.ExtraValue3 && a.ExtraBlock == b.ExtraBlock &&
         a.ExtraText == b.ExtraText && a.ExtraValue4 == b.ExtraValue4 &&
         a.ExtraValue5 == b.ExtraValue5 && a.ExtraByte4 == b.ExtraByte4 &&
         a.ExtraList == b.ExtraList;
}

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = Folder() + "input.cfg";
  const std::string first = Folder() + "first.cfg";
  const std::string second = Folder() + "second.cfg";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TCFGManager loaded;
  try {
    loaded.LoadFromFile(input);
  } catch (const Exception&) {
    return 0; // a damaged file is refused; that is all that may happen
  }
  TCFGManager again;
  try {
    loaded.SaveToFile(first);
    again.LoadFromFile(first);
    again.SaveToFile(second);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s: %s\n", error.ClassName(), error.what());
    Fail("a loaded file could not be saved and loaded again");
  }
  if (!SameFields(loaded, again))
    Fail("the fields read back differ from the fields written");
  if (FileBytes(first) != FileBytes(second))
    Fail("saving the same fields twice gave different bytes");
  return 0;
}
