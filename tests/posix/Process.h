#pragma once
// Runs a real program as a separate process, as a user would start it.

#include "tests/support/TestSupport.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct TProcessResult {
  int ExitCode = -1; // -1 when it did not end in time, 128 + N when signal N ended it
  std::string Output;
  std::string Errors;
};

// What a program that did not end is doing: for it and every process beneath
// it, each thread's name, state, the kernel function it waits in and the
// system call it is in, so that a hang names its place.
std::string Snapshot(int pid);

// Runs program with arguments; environment entries map to a value or, with
// nullopt, are removed. Kills it after timeoutSeconds.
TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::optional<std::string>>& environment,
                          double timeoutSeconds = WaitLimit);

// A program left running while the test works with it; killed, if still
// running, when destroyed.
class TBackgroundProcess {
public:
  // extraDescriptor, when not negative, is passed to the program as fd 3.
  TBackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment,
                     int extraDescriptor = -1);
  ~TBackgroundProcess();
  TBackgroundProcess(const TBackgroundProcess&) = delete;
  TBackgroundProcess& operator=(const TBackgroundProcess&) = delete;

  bool Started() const { return FPid > 0; }
  int Pid() const { return FPid; }
  // Sends a signal and waits for the end it brings.
  void Kill(int signal);
  // The exit code once it has ended (128 + N when signal N ended it), -1
  // when it did not within the time.
  int Wait(double timeoutSeconds);
  // What it wrote to standard output and standard error so far.
  std::string Output() const;
  std::string Errors() const;

private:
  TTempFolder FCapture;
  int FPid = -1;
  int FExitCode = -1;
};

// The command that runs a program in a mount namespace of its own, where it
// may mount a tmpfs over any folder: "unshare -m" where the user may (root),
// else "unshare -rm" (a user namespace of its own too, the user as its
// root). Empty where neither mounts, with why in reason.
std::vector<std::string> PrivateMounts(std::string& reason);

} // namespace test
