/*
 * Runs programs for the tests with posix_spawn, their output captured in files and their
 * environment adjusted. RunProgram wraps a TBackgroundProcess: it waits for the end, and at a
 * timeout takes a Snapshot of the process tree before killing the child. Once Wait has reaped the
 * child, FExitCode keeps the result and the pid is left alone, since the system may give it to
 * another process. PrivateMounts uses RunProgram to try out mounts.
 */
#include "tests/posix/Process.h"

#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

// Inherited entries named in changes are dropped, then the changes with a value are added. A name
// mapped to nullopt is thus unset, while one mapped to an empty string stays set, as "NAME=".
std::vector<std::string> MergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!changes.contains(text.substr(0, text.find('='))))
      merged.push_back(text);
  }
  for (const auto& [name, value] : changes)
    if (value)
      merged.push_back(name + "=" + *value);
  return merged;
}

// The pointers lead into strings, which must outlive them and stay unchanged until the spawn; the
// null at the end terminates the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The first line of a file of /proc, empty when it is gone.
std::string ProcLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

} // namespace

// One pass over /proc maps parents to children; the walk from root then adds a line for each
// thread it finds.
std::string Snapshot(int root) {
  namespace fs = std::filesystem;
  std::map<pid_t, std::vector<pid_t>> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string stat = ProcLine(entry.path() / "stat");
    // The name may itself hold spaces and brackets, so the last bracket ends it: in "12 (a) b) S
    // 7" the state is S and the parent 7.
    const auto end = stat.rfind(')');
    if (end == std::string::npos)
      continue;
    // After the name: state, then the parent's pid.
    pid_t parent = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %*c %d", &parent) == 1)
      children[parent].push_back(std::atoi(entry.path().filename().c_str()));
  }
  std::string text;
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
      const std::string stat = ProcLine(task.path() / "stat");
      const auto end = stat.rfind(')');
      text += "  process " + std::to_string(pid) + " thread " + task.path().filename().string() + " " +
              ProcLine(task.path() / "comm") + ": state " + (end != std::string::npos ? stat.substr(end + 2, 1) : "?") +
              ", waits in " + ProcLine(task.path() / "wchan") + ", system call " +
              ProcLine(task.path() / "syscall") + "\n";
    }
    for (const pid_t child : children[pid])
      pending.push_back(child);
  }
  return text;
}

TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::optional<std::string>>& environment,
                          double timeoutSeconds) {
  TBackgroundProcess process(program, arguments, environment);
  TProcessResult result;
  if (!process.Started()) {
    result.Errors = "cannot start " + program;
    return result;
  }
  result.ExitCode = process.Wait(timeoutSeconds);
  // Taken before the kill, after which the child's /proc entries are gone.
  const std::string hang = result.ExitCode < 0 ? Snapshot(process.Pid()) : "";
  if (result.ExitCode < 0)
    process.Kill(SIGKILL);
  result.Output = process.Output();
  result.Errors = process.Errors();
  if (!hang.empty())
    result.Errors += "\n[did not end within " + std::to_string(timeoutSeconds) + " s; then:]\n" + hang;
  return result;
}

TBackgroundProcess::TBackgroundProcess(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::optional<std::string>>& environment, int extraDescriptor) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, FCapture.File("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, FCapture.File("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child sees it as descriptor 3, whatever its number here.
  if (extraDescriptor >= 0)
    posix_spawn_file_actions_adddup2(&actions, extraDescriptor, 3);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = MergedEnvironment(environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(envp);
  pid_t child = 0;
  // posix_spawn does not search PATH, so program has to be a path. FPid is set only on success;
  // the other methods take 0 or less as no process.
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argvPointers.data(),
                  envpPointers.data()) == 0)
    FPid = child;
  posix_spawn_file_actions_destroy(&actions);
}

TBackgroundProcess::~TBackgroundProcess() {
  // A polite end first, so that a server can remove its sockets and locks.
  if (FPid > 0 && Wait(0) < 0) {
    kill(FPid, SIGTERM);
    if (Wait(2) < 0) {
      kill(FPid, SIGKILL);
      // SIGKILL cannot be ignored, so this wait needs no time limit; it reaps the child.
      waitpid(FPid, nullptr, 0);
    }
  }
}

// Polls every 5 ms, at least once even with a timeout of 0, and returns -1 for a child still
// running at the deadline.
int TBackgroundProcess::Wait(double timeoutSeconds) {
  if (FPid <= 0 || FExitCode >= 0)
    return FExitCode;
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      // An end by signal counts as 128 plus its number, so SIGKILL gives 137 and cannot be
      // mistaken for the -1 of a timeout.
      FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return FExitCode;
    }
    if (Clock::now() >= deadline)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TBackgroundProcess::Kill(int signal) {
  if (FPid <= 0 || FExitCode >= 0)
    return;
  kill(FPid, signal);
  Wait(WaitLimit);
}

std::string TBackgroundProcess::Output() const { return ReadBytes(FCapture.File("out")); }
std::string TBackgroundProcess::Errors() const { return ReadBytes(FCapture.File("err")); }

// Returns the command prefix that gives a program mounts of its own, or an empty list with both
// failures in reason. Plain -m needs privileges; -r adds a user namespace in which the caller is
// root.
std::vector<std::string> PrivateMounts(std::string& reason) {
  const TTempFolder probe;
  reason.clear();
  for (const char* option : {"-m", "-rm"}) {
    // The path after the script becomes the shell's $0, so it needs no escaping. The mount goes
    // away with its namespace when the shell ends.
    const TProcessResult result = RunProgram(
        "/usr/bin/unshare", {option, "/bin/sh", "-c", "mount -t tmpfs tmpfs \"$0\"", probe.Path().string()}, {});
    if (result.ExitCode == 0)
      return {"/usr/bin/unshare", option};
    reason += std::string(reason.empty() ? "" : "; ") + "unshare " + option + ": " + result.Errors;
  }
  while (!reason.empty() && reason.back() == '\n')
    reason.pop_back();
  return {};
}

} // namespace test
