#include "platform/posix/WindowsPrograms.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::posix {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool ReadAt(int handle, void* buffer, std::size_t count, off_t offset) {
  return ::pread(handle, buffer, count, offset) == static_cast<ssize_t>(count);
}

std::string UserName() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0')
    return user;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr)
    return entry->pw_name;
  return "user";
}

// A string value of the registry file's text form, its escapes undone: the
// backslash and the quote are written with a backslash before them.
std::string Unescape(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size())
      ++i;
    text += value[i];
  }
  return text;
}

// The whole of a file, or empty when it cannot be read. (No stream: the
// direct path to the game stays clear of the C++ streams' set-up.)
std::string ReadWhole(const std::string& path) {
  std::string text;
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle < 0)
    return text;
  struct stat info {};
  if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t got = ::read(handle, text.data() + done, text.size() - done);
      if (got <= 0)
        break;
      done += static_cast<std::size_t>(got);
    }
    text.resize(done);
  }
  ::close(handle);
  return text;
}

// The "AppData" value of the user's shell folders in the prefix's user.reg,
// for example "C:\\users\\player\\AppData\\Roaming"; empty when there is none.
std::string RecordedAppData(const std::string& prefix) {
  // Each section and value begins a line, the file's first one too.
  std::string registry(1, '\n');
  registry += ReadWhole(prefix + "/user.reg");
  const std::string_view text = registry;
  constexpr std::string_view Section =
      "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders]";
  constexpr std::string_view Value = "\n\"AppData\"=\"";
  const std::size_t section = text.find(Section);
  if (section == std::string_view::npos)
    return {};
  // The section's values end where the next section begins.
  const std::string_view values = text.substr(section + Section.size(),
                                              text.find("\n[", section + Section.size()) - section - Section.size());
  const std::size_t value = values.find(Value);
  if (value == std::string_view::npos)
    return {};
  const std::string_view rest = values.substr(value + Value.size());
  // The value ends at the first quote that no backslash escapes.
  for (std::size_t i = 0; i < rest.size() && rest[i] != '\n'; ++i) {
    if (rest[i] == '\\')
      ++i;
    else if (rest[i] == '"')
      return Unescape(rest.substr(0, i));
  }
  return {};
}

// A path with its "." and ".." steps taken, lexically, as a link's target
// is read: "/p/dosdevices/../drive_c" is "/p/drive_c".
std::string Normalized(const std::string& path) {
  std::vector<std::string_view> steps;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (step.empty() || step == ".")
      continue;
    if (step == "..") {
      if (!steps.empty())
        steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::string normalized;
  for (const std::string_view step : steps)
    normalized.append("/").append(step);
  return normalized.empty() ? "/" : normalized;
}

// The Linux folder of a drive of the prefix: where its record in dosdevices
// leads (for C: as a rule "../drive_c"), else for C: the prefix's drive_c.
std::string DriveFolder(const std::string& prefix, char drive) {
  const std::string record = prefix + "/dosdevices/" + drive + ":";
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(record.c_str(), target.data(), target.size());
  if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
    target.resize(static_cast<std::size_t>(length));
    // A relative prefix stays relative: only its own steps are taken.
    const std::string folder = target.starts_with('/') ? target : prefix + "/dosdevices/" + target;
    return folder.starts_with('/') ? Normalized(folder) : folder;
  }
  return drive == 'c' ? prefix + "/drive_c" : record;
}

// A path of the prefix's Windows ("C:\users\player") as a Linux path.
std::string LinuxPath(const std::string& prefix, const std::string& windowsPath) {
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
  std::string rest = windowsPath.substr(2);
  for (char& c : rest)
    if (c == '\\')
      c = '/';
  while (rest.ends_with('/'))
    rest.pop_back();
  const std::string folder = DriveFolder(prefix, drive);
  return (folder == "/" ? "" : folder) + (rest.starts_with('/') || rest.empty() ? "" : "/") + rest;
}

bool IsDrivePath(const std::string& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         path[2] == '\\';
}

} // namespace

bool IsWindowsProgram(const std::string& path) {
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
    for (int i = 3; i >= 0; --i)
      at = at << 8 | offset[i];
    windows = ReadAt(handle, signature, sizeof signature, static_cast<off_t>(at)) && signature[0] == 'P' &&
              signature[1] == 'E' && signature[2] == 0 && signature[3] == 0;
  }
  ::close(handle);
  return windows;
}

namespace {

// The program of this name in a folder of $PATH; empty when there is none.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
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

std::string WineLoader() {
  const char* wine = std::getenv("WINE");
  if (wine == nullptr || *wine == '\0')
    return FindOnPath("wine");
  const std::string named = wine;
  // A bare name, such as "wine64", is a command to look for.
  return named.find('/') == std::string::npos ? FindOnPath(named) : named;
}

std::string WinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0')
    return prefix;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + (home.ends_with('/') ? ".wine" : "/.wine");
}

std::string WineAppDataFolder(const std::string& prefix) {
  if (prefix.empty())
    return {};
  std::string recorded = RecordedAppData(prefix);
  if (!IsDrivePath(recorded))
    recorded = "C:\\users\\" + UserName() + "\\AppData\\Roaming";
  return LinuxPath(prefix, recorded);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home))
    return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && IsAbsolute(entry->pw_dir))
    return entry->pw_dir;
  return {};
}

} // namespace platform::posix
