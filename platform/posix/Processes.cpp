#include "platform/Processes.h"

#include "platform/posix/PosixError.h"
#include "platform/posix/WindowsPrograms.h"

#include <cerrno>
#include <csignal>
#include <cstring>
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
int CheckProgram(const std::string& path) {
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

  int Prepare(const std::string& folder) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (const int code = ::posix_spawn_file_actions_addchdir_np(&FActions, folder.c_str()))
      return code;
    // EBADF: the descriptor limit allows none from 3 on, and the action is
    // refused. Descriptors opened before the limit was lowered may still be
    // open above it: they are marked to close when the game is started.
    if (const int code = ::posix_spawn_file_actions_addclosefrom_np(&FActions, 3); code == EBADF) {
      if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        return errno;
    } else if (code != 0) {
      return code;
    }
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

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

// Started without a shell, in a session of its own (a terminal's signals to
// the launcher do not reach the game), with default signal handling and an
// empty signal mask, and only standard input, output and error inherited.
// The parameter text is split at blanks.
TSystemError StartProgram(const std::string& fileName, const std::string& parameters,
                          const std::string& folder) {
  // Entering the folder is all the start needs of it: a folder the user may
  // enter but not list (mode 0711) serves.
  const int folderHandle = ::open(folder.empty() ? "." : folder.c_str(),
                                  O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderHandle < 0)
    return PosixError(OpenFolderAction, folder, errno);
  ::close(folderHandle);

  const std::string path = folder + fileName;
  // The child changes folder before it runs the program, so relative paths
  // are made absolute from this process's folder first.
  const auto absolute = [](const std::string& relative) -> std::string {
    if (relative.starts_with('/'))
      return relative;
    std::vector<char> here(4096);
    return ::getcwd(here.data(), here.size()) != nullptr ? std::string(here.data()) + "/" + relative
                                                         : std::string();
  };
  // A Windows program (the game as Windows players have it) is run by Wine:
  // the loader is the program started, with the game's path as its first
  // argument. It needs no execute bit of its own.
  std::string program = path;
  std::vector<std::string> words;
  if (posix::IsWindowsProgram(path)) {
    program = posix::WineLoader();
    if (program.empty())
      return TSystemError(StartAction, path,
                          "It is a Windows program, which needs Wine, and Wine is not installed "
                          "(to install it: apt install wine)");
    if (const int code = CheckProgram(program))
      return TSystemError(StartAction, path,
                          "It is a Windows program, which needs Wine, and the Wine program \"" + program +
                              "\" cannot be started: " + std::strerror(code) +
                              " (to install Wine: apt install wine)");
    words.push_back(absolute(path));
  } else if (const int code = CheckProgram(path)) {
    return PosixError(StartAction, path, code);
  }

  for (std::string& word : SplitAtBlanks(parameters))
    words.push_back(std::move(word));
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  TSpawnSettings settings;
  if (const int code = settings.Prepare(folder.empty() ? "." : folder))
    return PosixError(StartAction, path, code);
  const std::string file = absolute(program);
  if (file.empty())
    return PosixError(OpenFolderAction, folder, errno);
  pid_t child = 0;
  if (const int code = ::posix_spawn(&child, file.c_str(), settings.Actions(),
                                     settings.Attributes(), argv.data(), environ))
    return PosixError(StartAction, path, code);
  return {};
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

} // namespace platform
