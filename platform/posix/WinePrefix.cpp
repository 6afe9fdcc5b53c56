#include "platform/posix/WinePrefix.h"

#include "platform/posix/UserAccount.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::posix {

namespace {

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

} // namespace platform::posix
