// Stands in for the game: writes what it was started with to the file named
// by GAME_REPORT, one "key=value" a line: its folder, its arguments, its
// session and process, its open descriptors, and its blocked and ignored
// signals as the system shows them.

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* report = std::getenv("GAME_REPORT");
  if (report == nullptr)
    return 2;
  std::string text;
  char folder[4096] = {};
  text += "cwd=" + std::string(getcwd(folder, sizeof folder) ? folder : "?") + "\n";
  text += "args=" + std::to_string(argc - 1) + "\n";
  for (int i = 1; i < argc; ++i)
    text += std::string("arg=") + argv[i] + "\n";
  text += "pid=" + std::to_string(getpid()) + "\n";
  text += "sid=" + std::to_string(getsid(0)) + "\n";

  std::set<int> descriptors;
  if (DIR* listing = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(listing))
      if (entry->d_name[0] != '.')
        descriptors.insert(std::atoi(entry->d_name));
    descriptors.erase(dirfd(listing));
    closedir(listing);
  }
  text += "fds=";
  for (const int fd : descriptors)
    text += std::to_string(fd) + " ";
  text += "\n";

  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:"))
      text += line.substr(0, 6) + "=" + line.substr(line.find_first_not_of(" \t", 7)) + "\n";

  // Written under another name and renamed, so a reader never sees half.
  const std::string partial = std::string(report) + ".part";
  std::ofstream(partial) << text;
  std::rename(partial.c_str(), report);
  return 0;
}
