// Stands in for the game on every system: writes the folder it was started
// in, its arguments and, where there is a Windows application-data folder
// (%APPDATA%, as Windows and Wine give it), the settings file it finds there
// in hexadecimal, one "key=value" a line, to the file named by GAME_REPORT.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* report = std::getenv("GAME_REPORT");
  if (report == nullptr)
    return 2;
  // UTF-8 on every system, whatever Windows' ANSI code page is.
  const std::u8string cwd = std::filesystem::current_path().u8string();
  std::string text = "cwd=" + std::string(cwd.begin(), cwd.end()) + "\n";
  text += "args=" + std::to_string(argc - 1) + "\n";
  for (int i = 1; i < argc; ++i)
    text += std::string("arg=") + argv[i] + "\n";
  if (const char* appData = std::getenv("APPDATA")) {
    const std::string settings = std::string(appData) + "\\Tavelune\\GameCfg.cfg";
    std::ifstream in(settings, std::ios::binary);
    std::string hex;
    for (char c; in.get(c);) {
      static constexpr char Digits[] = "0123456789abcdef";
      hex += Digits[static_cast<unsigned char>(c) >> 4];
      hex += Digits[static_cast<unsigned char>(c) & 15];
    }
    text += "appdata=" + std::string(appData) + "\n";
    text += "settings=" + (in.bad() || (hex.empty() && !std::filesystem::exists(settings)) ? std::string("none") : hex) + "\n";
  }
  // Written under another name and renamed, so a reader never sees half.
  const std::string partial = std::string(report) + ".part";
  std::ofstream(partial, std::ios::binary) << text;
  std::filesystem::rename(partial, report);
  return 0;
}
