// Stands in for the game on every system: writes the folder it was started
// in and its arguments, one "key=value" a line, to the file named by
// GAME_REPORT.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* report = std::getenv("GAME_REPORT");
  if (report == nullptr)
    return 2;
  std::string text = "cwd=" + std::filesystem::current_path().string() + "\n";
  text += "args=" + std::to_string(argc - 1) + "\n";
  for (int i = 1; i < argc; ++i)
    text += std::string("arg=") + argv[i] + "\n";
  // Written under another name and renamed, so a reader never sees half.
  const std::string partial = std::string(report) + ".part";
  std::ofstream(partial, std::ios::binary) << text;
  std::filesystem::rename(partial, report);
  return 0;
}
