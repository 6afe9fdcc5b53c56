#pragma once
// A file system for tests: every call goes to the system's, but the one it
// is told to fail, which fails in the shape of the system's failures (the
// same action, and the file asked for) with the reason "Injected failure".
// It also records the calls
// made, so that a test can first count them and then fail each in turn.

#include "platform/Files.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

class TFaultyFileSystem : public platform::TFileSystem {
public:
  // Fails the call numbered failAt (0 the first), or none when negative.
  explicit TFaultyFileSystem(int failAt = -1) : FFailAt(failAt) {}

  // Runs action before each call, given the call's name, so that a test can
  // act at a given step (hold the temporary before Install, say).
  void BeforeEachCall(std::function<void(const std::string& call)> action) { FBefore = std::move(action); }

  // The calls so far, in order: "OpenForReading", "Read", "Skip",
  // "BeginReplacement", "KeepAttributes", "Write", "Flush", "Close", "Install".
  const std::vector<std::string>& Calls() const { return FCalls; }

  platform::TSystemError OpenForReading(const std::string& path,
                                        std::unique_ptr<platform::TInputFile>& file) override;
  platform::TSystemError BeginReplacement(const std::string& path,
                                          std::unique_ptr<platform::TFileReplacement>& replacement) override;

  // Records a call; true when it is the one to fail.
  bool Fails(const char* call);
  // The failure of a call: what the system's would say, with action and file.
  static platform::TSystemError Fault(const char* action, const std::string& path);

private:
  int FFailAt;
  std::vector<std::string> FCalls;
  std::function<void(const std::string& call)> FBefore;
};

} // namespace test
