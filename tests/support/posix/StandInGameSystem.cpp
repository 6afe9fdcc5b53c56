/*
 * Reports a process's own state on POSIX as text (variables, folder, ids, descriptors, signal
 * masks) and writes a text to disk whole. Without /proc the fds line is empty and the signal lines
 * are absent.
 */
#include "tests/support/StandInGame.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <unistd.h>

bool standin::Environment(const char* name, std::string& value) {
  const char* found = std::getenv(name);
  if (found == nullptr)
    return false;
  value = found;
  return true;
}

std::string standin::WorkingFolder() {
  char folder[4096] = {};
  return ::getcwd(folder, sizeof folder) != nullptr ? folder : "?";
}

std::string standin::ProcessLines() {
  std::string text = "pid=" + std::to_string(::getpid()) + "\n";
  text += "sid=" + std::to_string(::getsid(0)) + "\n";
  std::set<int> descriptors;
  if (DIR* listing = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(listing))
      if (entry->d_name[0] != '.')
        descriptors.insert(std::atoi(entry->d_name));
    // Listing the folder opens a descriptor of its own, which is left out; dirfd needs the listing
    // still open.
    descriptors.erase(::dirfd(listing));
    ::closedir(listing);
  }
  text += "fds=";
  for (const int fd : descriptors)
    text += std::to_string(fd) + " ";
  text += "\n";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:"))
      text += line.substr(0, 6) + "=" + line.substr(line.find_first_not_of(" \t", 7)) + "\n";
  return text;
}

void standin::WriteWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".part";
  // The unnamed stream closes at the semicolon, so the text is flushed before the rename and a
  // waiting reader finds it complete.
  std::ofstream(partial, std::ios::binary) << text;
  std::rename(partial.c_str(), path.c_str());
}
