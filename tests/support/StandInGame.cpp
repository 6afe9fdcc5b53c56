// Stands in for the game "Ombrel.exe" in the tests and the demo, built for
// each system (on Windows a GUI program, as the game is). It writes what it
// was started with to the file GAME_REPORT names, one "key=value" a line:
// its folder, its arguments, the process as the system shows it and, where
// there is a Windows application-data folder (%APPDATA%, as Windows and
// Wine give it), the settings file it finds there in hexadecimal. (The
// benchmarks' games are bench/StandInGame.c and bench/win32/StampGame.c:
// the least a program can be, so that they time the launcher.)

#include "tests/support/StandInGame.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The settings file the Windows game reads, in hexadecimal; "none" when
// there is none.
std::string SettingsInHex(const std::string& appData) {
  const std::string settings = appData + "\\Tavelune\\GameCfg.cfg";
  const std::filesystem::path path(std::u8string(settings.begin(), settings.end()));
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return "none";
  std::string hex;
  for (char c; in.get(c);) {
    static constexpr char Digits[] = "0123456789abcdef";
    hex += Digits[static_cast<unsigned char>(c) >> 4];
    hex += Digits[static_cast<unsigned char>(c) & 15];
  }
  return in.bad() ? "none" : hex;
}

} // namespace

int main(int argc, char** argv) {
  std::string report;
  if (!standin::Environment("GAME_REPORT", report))
    return 2;
  std::string text = "cwd=" + standin::WorkingFolder() + "\n";
  text += "args=" + std::to_string(argc - 1) + "\n";
  for (int i = 1; i < argc; ++i)
    text += std::string("arg=") + argv[i] + "\n";
  text += standin::ProcessLines();
  if (std::string appData; standin::Environment("APPDATA", appData)) {
    text += "appdata=" + appData + "\n";
    text += "settings=" + SettingsInHex(appData) + "\n";
  }
  standin::WriteWhole(report, text);
  return 0;
}
