#include "Processes.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty())
        words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(std::move(word));
  return words;
}

// posix_spawn runs a folder or a file without the execute bit as readily as
// it fails on them, depending on the C library; say what is wrong up front.
ErrorCode CheckProgram(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno;
  if (S_ISDIR(info.st_mode))
    return EISDIR;
  if (!S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return EACCES;
  return 0;
}

class TSpawnSettings {
public:
  TSpawnSettings() {
    ::posix_spawn_file_actions_init(&FActions);
    ::posix_spawnattr_init(&FAttributes);
  }
  ~TSpawnSettings() {
    ::posix_spawnattr_destroy(&FAttributes);
    ::posix_spawn_file_actions_destroy(&FActions);
  }
  TSpawnSettings(const TSpawnSettings&) = delete;
  TSpawnSettings& operator=(const TSpawnSettings&) = delete;

  ErrorCode Prepare(const std::string& folder) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (const int code = ::posix_spawn_file_actions_addchdir_np(&FActions, folder.c_str()))
      return code;
    if (const int code = ::posix_spawn_file_actions_addclosefrom_np(&FActions, 3))
      return code;
    if (const int code = ::posix_spawnattr_setsigmask(&FAttributes, &none))
      return code;
    if (const int code = ::posix_spawnattr_setsigdefault(&FAttributes, &all))
      return code;
    return ::posix_spawnattr_setflags(
        &FAttributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* Actions() const { return &FActions; }
  const posix_spawnattr_t* Attributes() const { return &FAttributes; }

private:
  posix_spawn_file_actions_t FActions;
  posix_spawnattr_t FAttributes;
};

} // namespace

TStartResult StartProgram(const std::string& fileName, const std::string& arguments,
                          const std::string& folder) {
  const int folderHandle = ::open(folder.empty() ? "." : folder.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderHandle < 0)
    return {errno, true};
  ::close(folderHandle);

  const std::string path = folder + fileName;
  if (const ErrorCode code = CheckProgram(path))
    return {code, false};

  std::vector<std::string> words = SplitAtBlanks(arguments);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  TSpawnSettings settings;
  if (const ErrorCode code = settings.Prepare(folder.empty() ? "." : folder))
    return {code, false};
  // The child changes folder before it runs the program, so a relative path
  // is made absolute from this process's folder first.
  std::string absolute = path;
  if (!absolute.starts_with('/')) {
    std::vector<char> here(4096);
    if (::getcwd(here.data(), here.size()) == nullptr)
      return {errno, true};
    absolute = std::string(here.data()) + "/" + path;
  }
  pid_t child = 0;
  return {::posix_spawn(&child, absolute.c_str(), settings.Actions(), settings.Attributes(),
                        argv.data(), environ),
          false};
}

} // namespace platform
