// The settings file against real file-system failures. Tests run as root in
// CI, so failures are made with means that permission bits cannot bypass.

#include "config/CFGManager.h"
#include "config/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <tuple>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// One way to make a path unusable: arrange sets it up inside a new folder, and the message raised
// must end with reason, word for word.
struct FailureCase {
  const char* name;
  // Prepares the folder and returns the settings file's path in it.
  std::function<std::string(const test::TTempFolder&)> arrange;
  const char* reason;
};

// Paths at which the file can neither be read nor written.
const std::vector<FailureCase> FailureCases = {
    {"MissingFolder", [](const auto& f) { return f.File("absent") + "/GameCfg.cfg"; },
     "No such file or directory"},
    {"FolderInItsPlace",
     [](const auto& f) {
       fs::create_directory(f.File("GameCfg.cfg"));
       return f.File("GameCfg.cfg");
     },
     "Is a directory"},
    {"PathThroughARegularFile",
     [](const auto& f) {
       test::WriteBytes(f.File("file"), "x");
       return f.File("file") + "/GameCfg.cfg";
     },
     "Not a directory"},
};

// What a load and a save each raise for a path they cannot use.
struct FileOperation {
  const char* name;
  const char* className;
  const char* action; // how the message starts
  // A plain function pointer, so the lambdas below cannot capture anything; each call works on a
  // new TCFGManager.
  void (*run)(const std::string& path);
};

const FileOperation Load{"Load", "EFOpenError", "Cannot open file",
                         [](const std::string& path) { TCFGManager().LoadFromFile(path); }};
const FileOperation Save{"Save", "EFCreateError", "Cannot create file",
                         [](const std::string& path) { TCFGManager().SaveToFile(path); }};

// The tuple's order, failure then operation, is that of the Combine calls below and of the indices
// in FailureName.
class FileFailure : public testing::TestWithParam<std::tuple<FailureCase, FileOperation>> {};

TEST_P(FileFailure, NamesTheFileAndTheReasonAndLeavesTheFolderAsItWas) {
  const auto& [failure, operation] = GetParam();
  test::TTempFolder folder;
  const std::string path = failure.arrange(folder);
  // Listed after arrange, which may add entries itself; the comparison at the end then shows a
  // temporary that a failed save left behind.
  const auto names = folder.Names();
  try {
    operation.run(path);
    FAIL() << "it succeeded";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.ClassName(), operation.className);
    // The parentheses make a std::string first, as two C strings cannot be added. A load in /t
    // gives: Cannot open file "/t/absent/GameCfg.cfg". No such file or directory.
    EXPECT_EQ(error.Message(), operation.action + (" \"" + path + "\". ") + failure.reason);
  }
  EXPECT_EQ(folder.Names(), names);
}

// The operation comes first: Load with MissingFolder is named LoadMissingFolder.
std::string FailureName(const testing::TestParamInfo<std::tuple<FailureCase, FileOperation>>& info) {
  return std::string(std::get<1>(info.param).name) + std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFailure,
                         testing::Combine(testing::ValuesIn(FailureCases), testing::Values(Load, Save)), FailureName);
// Paths that only loading refuses: nothing there, or something there that
// is no regular file (a FIFO, which must not make the load wait for a
// writer; a device).
INSTANTIATE_TEST_SUITE_P(
    LoadOnly, FileFailure,
    testing::Combine(
        testing::Values(FailureCase{"Missing", [](const auto& f) { return f.File("GameCfg.cfg"); },
                                    "No such file or directory"},
                        FailureCase{"Fifo",
                                    [](const auto& f) {
                                      ::mkfifo(f.File("GameCfg.cfg").c_str(), 0644);
                                      return f.File("GameCfg.cfg");
                                    },
                                    "Not a regular file"},
                        FailureCase{"Device", [](const auto&) { return std::string("/dev/null"); },
                                    "Not a regular file"}),
        testing::Values(Load)),
    FailureName);

// Holds the file-size limit and SIGXFSZ's disposition for one scope.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    // By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with EFBIG
    // instead.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    // Only the soft limit is lowered; the hard one stays, so that the destructor can raise the
    // soft one again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    // Restored after the limit, so that the old handling does not meet the low limit.
    std::signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld{};
  void (*FOldHandler)(int);
};

TEST(SaveFailure, AWriteRefusedKeepsTheOldFile) {
  test::TTempFolder folder;
  const std::string path = folder.File("GameCfg.cfg");
  TCFGManager old;
  old.ScreenWidth = 800;
  old.SaveToFile(path);
  const std::string before = test::ReadBytes(path);

  TCFGManager big;
  // 204800 bytes against a limit of 4096, so the failure comes in writing, not in creating:
  // EWriteError, not EFCreateError.
  big.ExtraText.assign(200 * 1024, 'x');
  {
    // The limit holds for the whole process, so its scope ends before the checks, whose output may
    // go to a file too.
    TFileSizeLimit limit(4096);
    try {
      big.SaveToFile(path);
      FAIL() << "the save succeeded";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Message(), "Stream write error");
    }
  }
  EXPECT_EQ(test::ReadBytes(path), before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

TEST(Save, KeepsTheFilesPermissionBits) {
  test::TTempFolder folder;
  const std::string path = folder.File("GameCfg.cfg");
  TCFGManager().SaveToFile(path);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  TCFGManager m;
  m.ScreenWidth = 1024;
  m.SaveToFile(path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(Save, ThroughASymbolicLinkReplacesItsTarget) {
  test::TTempFolder folder;
  fs::create_directory(folder.File("real"));
  const std::string target = folder.File("real") + "/settings.cfg";
  const std::string link = folder.File("GameCfg.cfg");
  test::WriteBytes(target, "old");
  // A relative target is resolved from the link's own folder, not from the working folder.
  fs::create_symlink("real/settings.cfg", link);

  TCFGManager m;
  m.RunLauncherNextTime = 1;
  m.SaveToFile(link);

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "real/settings.cfg");
  // 63 bytes instead of the 3 of "old" show that the save reached the target; offset 11 holds the
  // RunLauncherNextTime set above.
  EXPECT_EQ(test::ReadBytes(target).size(), 63u);
  EXPECT_EQ(test::ReadBytes(target)[11], '\x01');
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"GameCfg.cfg", "real"}));
}

} // namespace
