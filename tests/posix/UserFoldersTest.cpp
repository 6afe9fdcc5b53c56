// The Linux user's application-data folder and the running executable.

#include "game/CommonMethodsLight.h"
#include "game/GameConsts.h"
#include "platform/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

struct AppDataCase {
  const char* name;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string expected; // "<passwd>" stands for the password database's home
};

class UserAppDataFolder : public testing::TestWithParam<AppDataCase> {};

TEST_P(UserAppDataFolder, FollowsXdgThenHomeThenThePasswordDatabase) {
  const AppDataCase& c = GetParam();
  test::TScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
  test::TScopedEnv home("HOME", c.home);
  std::string expected = c.expected;
  if (expected == "<passwd>") {
    const passwd* entry = ::getpwuid(::getuid());
    // getpwuid gives null for a user without an entry; the assertion ends the test before pw_dir
    // is read.
    ASSERT_NE(entry, nullptr);
    // A home of "/" already ends in the separator and gives "/.local/share"; "/home/p" gets one
    // added and gives "/home/p/.local/share".
    expected = std::string(entry->pw_dir) + (std::string(entry->pw_dir) == "/" ? "" : "/") +
               ".local/share";
  }
  EXPECT_EQ(platform::UserAppDataFolder(), expected);
}

// An absolute XDG_DATA_HOME is expected back unchanged, even with its trailing separator. Unset,
// empty and relative values fall through to HOME, whose trailing separator must not be doubled,
// and a relative or unset HOME falls through to the password database.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserAppDataFolder,
    testing::Values(
        AppDataCase{"XdgAbsolute", "/srv/data", "/home/p", "/srv/data"},
        AppDataCase{"XdgTrailingSeparator", "/srv/data/", "/home/p", "/srv/data/"},
        AppDataCase{"XdgUnset", std::nullopt, "/home/p", "/home/p/.local/share"},
        AppDataCase{"XdgEmpty", "", "/home/p", "/home/p/.local/share"},
        AppDataCase{"XdgRelative", "data", "/home/p", "/home/p/.local/share"},
        AppDataCase{"HomeTrailingSeparator", std::nullopt, "/home/p/", "/home/p/.local/share"},
        AppDataCase{"HomeIsRoot", std::nullopt, "/", "/.local/share"},
        AppDataCase{"HomeRelative", std::nullopt, "home", "<passwd>"},
        AppDataCase{"NoHome", std::nullopt, std::nullopt, "<passwd>"}),
    test::CaseName());

TEST(GameConsts, InitialiseFromThisProcessAndFinaliseToEmpty) {
  // Set before the initialisation, since the expected paths derive from it; being absolute, it
  // makes HOME irrelevant here.
  test::TScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  InitializeGameConsts();
  EXPECT_EQ(GameDataPath, "/srv/data/Tavelune/");
  EXPECT_EQ(GameCachePath, "/srv/data/Tavelune/Cache/");
  // The levels sit beside this very test executable.
  EXPECT_EQ(LevelsPath, ExtractFilePath(platform::ExecutablePath()) + "Levels/");
  // The comparison above could also hold with an empty executable path on both sides; this demands
  // an absolute one.
  EXPECT_TRUE(LevelsPath.starts_with("/"));
  FinalizeGameConsts();
  EXPECT_EQ(GameDataPath, "");
  EXPECT_EQ(LevelsPath, "");
}

} // namespace
