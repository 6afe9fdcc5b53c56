// The Windows platform layer under a real Win32 (Wine in CI): folders, the
// settings file's sharing and replacement, and starting a program. Error
// texts are compared with the system's own text for the code, never with a
// wording of ours: Wine's texts differ from Windows'.

#include "config/CFGManager.h"
#include "game/CommonMethodsLight.h"
#include "launcher/ShellRun.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/win32/Win32Error.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

std::string ExpectedMessage(const char* action, const std::string& path, DWORD code) {
  return platform::Win32Error(action, path, code).Message();
}

// Another program's hold on a file, with the given sharing.
class THeldFile {
public:
  THeldFile(const std::string& path, DWORD access, DWORD share)
      : FHandle(::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~THeldFile() {
    if (FHandle != INVALID_HANDLE_VALUE)
      ::CloseHandle(FHandle);
  }
  bool Held() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
  HANDLE FHandle;
};

TEST(Win32Folders, ApplicationDataIsTheShellsAbsoluteFolder) {
  const std::string folder = platform::UserAppDataFolder({});
  ASSERT_GE(folder.size(), 3u) << folder;
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
  EXPECT_NE(folder.back(), '\\') << folder;
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(Win32Folders, TheExecutablesPathIsItsFullWindowsPath) {
  const std::string path = platform::ExecutablePath();
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_TRUE(path.ends_with("\\platform_tests.exe")) << path;
  EXPECT_EQ(ExtractFilePath(path), path.substr(0, path.size() - std::string("platform_tests.exe").size()));
}

class Win32Files : public testing::Test {
protected:
  test::TTempFolder folder;
  std::string settings = folder.File("GameCfg.cfg");
  std::string original = test::SettingsFile({1280, 720, 32, 60, 44, 5, 0});

  void SetUp() override { test::WriteBytes(settings, original); }

  TCFGManager Changed() {
    TCFGManager config;
    config.LoadFromFile(settings);
    config.ColourDepth = 16;
    return config;
  }
};

TEST_F(Win32Files, AFileAnotherProgramHoldsOpenIsNeitherReadNorReplaced) {
  TCFGManager config = Changed();
  const THeldFile held(settings, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(held.Held());
  try {
    config.SaveToFile(settings);
    FAIL() << "the save succeeded";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot create file", settings, ERROR_SHARING_VIOLATION));
  }
  // Reading takes the file without sharing, so a reader's hold stops it too.
  try {
    TCFGManager().LoadFromFile(settings);
    FAIL() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot open file", settings, ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(test::ReadBytes(settings), original);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

TEST_F(Win32Files, AReadOnlyFileIsNotReplaced) {
  TCFGManager config = Changed();
  ASSERT_TRUE(::SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    config.SaveToFile(settings);
    ADD_FAILURE() << "the save succeeded";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot create file", settings, ERROR_ACCESS_DENIED));
  }
  ::SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::ReadBytes(settings), original);
}

TEST_F(Win32Files, AMissingFileIsReportedWithTheSystemsText) {
  const std::string missing = folder.File("absent.cfg");
  try {
    TCFGManager().LoadFromFile(missing);
    FAIL() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot open file", missing, ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(error.Message().ends_with(".")) << "the system's full stop is trimmed";
  }
}

// A save replaces the file whole and cleans up what killed saves left; a
// temporary that a save in progress holds stays.
TEST_F(Win32Files, ASaveReplacesTheFileAndRemovesOnlyDeadTemporaries) {
  const std::string dead = folder.File(".GameCfg.cfg.dead.tmp");
  const std::string busy = folder.File(".GameCfg.cfg.busy.tmp");
  test::WriteBytes(dead, "left by a killed save");
  test::WriteBytes(busy, "a save in progress");
  {
    const THeldFile inProgress(busy, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(inProgress.Held());
    Changed().SaveToFile(settings);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{".GameCfg.cfg.busy.tmp", "GameCfg.cfg"}));
  }
  EXPECT_EQ(test::ReadBytes(settings), test::SettingsFile({1280, 720, 16, 60, 44, 5, 0}));
}

// The launcher refuses to start itself as the game: a hard link is the same
// file, a copy is not.
TEST_F(Win32Files, AHardLinkIsTheSameFileAndACopyIsNot) {
  const std::string link = folder.File("link.cfg");
  const std::string copy = folder.File("copy.cfg");
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), settings.c_str(), nullptr));
  ASSERT_TRUE(::CopyFileA(settings.c_str(), copy.c_str(), TRUE));
  EXPECT_TRUE(platform::IsSameFile(link, settings));
  EXPECT_FALSE(platform::IsSameFile(copy, settings));
  EXPECT_FALSE(platform::IsSameFile(folder.File("absent.cfg"), folder.File("absent.cfg")));
}

// The game is looked for in its folder only: a decoy in the working folder
// is never started in its place.
TEST(Win32Start, AGameMissingFromItsFolderIsNotLookedForElsewhere) {
  test::TTempFolder work;
  test::TTempFolder game;
  const std::string report = work.File("decoy-report");
  test::TScopedEnv reportEnv("GAME_REPORT", report);
  fs::copy_file(fs::path(platform::ExecutablePath()).parent_path() / "Ombrel.exe", work.File("Ombrel.exe"));
  const fs::path before = fs::current_path();
  fs::current_path(work.Path());
  const bool started = ShellRun("Ombrel.exe", "", game.Folder());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  fs::current_path(before);
  EXPECT_FALSE(started);
  EXPECT_FALSE(fs::exists(report)) << "the decoy in the working folder ran";
}

TEST(Win32Start, TheGameStartsInItsFolderWithNoArguments) {
  test::TTempFolder game;
  const std::string report = game.File("report");
  test::TScopedEnv reportEnv("GAME_REPORT", report);
  fs::copy_file(fs::path(platform::ExecutablePath()).parent_path() / "Ombrel.exe", game.File("Ombrel.exe"));
  ASSERT_TRUE(ShellRun("Ombrel.exe", "", game.Folder()));
  for (int i = 0; i < 200 && !fs::exists(report); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(fs::exists(report));
  const std::string text = test::ReadBytes(report);
  EXPECT_NE(text.find("cwd=" + game.Path().string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("args=0\n"), std::string::npos) << text;
}

} // namespace
