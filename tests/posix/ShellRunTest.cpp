// Starting the game when it cannot be started: each case names the file or
// folder and the system's reason on standard error, and returns at once.

#include "launcher/ShellRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Standard error, redirected to a file for one scope.
class TCapturedErrors {
public:
  explicit TCapturedErrors(const std::string& path) : FPath(path) {
    std::fflush(stderr);
    FSaved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(file, 2);
    ::close(file);
  }
  ~TCapturedErrors() { Restore(); }
  std::string Text() {
    Restore();
    return test::ReadBytes(FPath);
  }

private:
  void Restore() {
    if (FSaved < 0)
      return;
    std::fflush(stderr);
    ::dup2(FSaved, 2);
    ::close(FSaved);
    FSaved = -1;
  }
  std::string FPath;
  int FSaved = -1;
};

struct StartCase {
  const char* name;
  // Prepares the game folder; returns the folder to start from.
  std::function<std::string(const test::TTempFolder&)> arrange;
  const char* message; // %s stands for the temporary folder, with its separator
};

class ShellRunFailure : public testing::TestWithParam<StartCase> {};

TEST_P(ShellRunFailure, NamesWhatIsWrongAndReturnsFalse) {
  test::TTempFolder folder;
  const std::string from = GetParam().arrange(folder);
  TCapturedErrors errors(folder.File("stderr"));
  const bool started = ShellRun("Ombrel.exe", "", from);
  std::string expected = GetParam().message;
  expected.replace(expected.find("%s"), 2, folder.Folder());
  EXPECT_FALSE(started);
  EXPECT_EQ(errors.Text(), expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRunFailure,
    testing::Values(
        StartCase{"ProgramMissing", [](const auto& f) { return f.Folder(); },
                  "Cannot start \"%sOmbrel.exe\". No such file or directory"},
        StartCase{"FolderMissing", [](const auto& f) { return f.Folder() + "absent/"; },
                  "Cannot open folder \"%sabsent/\". No such file or directory"},
        StartCase{"NoExecuteBit",
                  [](const auto& f) {
                    test::WriteBytes(f.File("Ombrel.exe"), "#!/bin/sh\n");
                    ::chmod(f.File("Ombrel.exe").c_str(), 0644);
                    return f.Folder();
                  },
                  "Cannot start \"%sOmbrel.exe\". Permission denied"},
        StartCase{"GarbageMarkedExecutable",
                  [](const auto& f) {
                    test::WriteBytes(f.File("Ombrel.exe"), std::string(64, '\x7F'));
                    ::chmod(f.File("Ombrel.exe").c_str(), 0755);
                    return f.Folder();
                  },
                  "Cannot start \"%sOmbrel.exe\". Exec format error"},
        StartCase{"AFolderInsteadOfTheProgram",
                  [](const auto& f) {
                    fs::create_directory(f.File("Ombrel.exe"));
                    return f.Folder();
                  },
                  "Cannot start \"%sOmbrel.exe\". Is a directory"}),
    test::CaseName());

} // namespace
