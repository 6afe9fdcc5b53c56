// Starting the game when it cannot be started: each case returns at once,
// with a failure that names the file or folder and the system's reason.

#include "launcher/ShellRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct StartCase {
  const char* name;
  // Prepares the game folder; returns the folder to start from.
  std::function<std::string(const test::TTempFolder&)> arrange;
  const char* message; // %s stands for the temporary folder, with its separator
};

class ShellRunFailure : public testing::TestWithParam<StartCase> {};

TEST_P(ShellRunFailure, NamesWhatIsWrong) {
  test::TTempFolder folder;
  const std::string from = GetParam().arrange(folder);
  const platform::TSystemError error = ShellRun("Ombrel.exe", "", from);
  std::string expected = GetParam().message;
  expected.replace(expected.find("%s"), 2, folder.Folder());
  ASSERT_TRUE(error);
  EXPECT_EQ(error.Message(), expected);
  EXPECT_FALSE(error.Shown());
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
