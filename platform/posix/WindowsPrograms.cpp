/*
 * Recognises a Windows program by its file header and finds the Wine loader to run it.
 * IsWindowsProgram follows the header's offset to the signature, each read depending on the one
 * before. WineLoader returns a path given in WINE without checking it, while bare names go through
 * FindOnPath, which accepts only executable regular files.
 */
#include "platform/posix/WindowsPrograms.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// A short read counts as failure, so a file that ends early is not a Windows program.
bool ReadAt(int handle, void* buffer, std::size_t count, off_t offset) {
  return ::pread(handle, buffer, count, offset) == static_cast<ssize_t>(count);
}

// The program of this name in a folder of $PATH; empty when there is none.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // With "/a:/b", start goes 0, 3, then 6, which is past the size of 5 and ends the loop.
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    start = end + 1;
    // An empty entry would be the working folder, where anything may wait.
    if (folder.empty() || folder[0] != '/')
      continue;
    const std::string candidate = std::string(folder) + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

} // namespace

bool IsWindowsProgram(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle < 0)
    return false;
  unsigned char start[2] = {};
  unsigned char offset[4] = {};
  unsigned char signature[4] = {};
  bool windows = ReadAt(handle, start, sizeof start, 0) && start[0] == 'M' && start[1] == 'Z' &&
                 ReadAt(handle, offset, sizeof offset, 0x3C);
  if (windows) {
    std::uint32_t at = 0;
    // The offset is stored low byte first: 80 00 00 00 gives 0x80 whatever the host's byte order.
    for (int i = 3; i >= 0; --i)
      at = at << 8 | offset[i];
    windows = ReadAt(handle, signature, sizeof signature, static_cast<off_t>(at)) && signature[0] == 'P' &&
              signature[1] == 'E' && signature[2] == 0 && signature[3] == 0;
  }
  ::close(handle);
  return windows;
}

std::string WineLoader() {
  const char* wine = std::getenv("WINE");
  if (wine == nullptr || *wine == '\0')
    return FindOnPath("wine");
  const std::string named = wine;
  // A bare name, such as "wine64", is a command to look for.
  return named.find('/') == std::string::npos ? FindOnPath(named) : named;
}

} // namespace platform::posix
