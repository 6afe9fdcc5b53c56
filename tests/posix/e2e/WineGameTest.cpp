// The Linux launcher beside the Windows game, as Linux players have it: the
// stand-in game built for Windows is Ombrel.exe, which the launcher starts
// through Wine, in a private prefix. The launcher reads and saves the
// settings file in the prefix's application data, where the game (the
// Windows program) reads it: the game reports the bytes it finds.

#include "tests/posix/e2e/GameFolderTest.h"
#include "tests/posix/Process.h"
#include "tests/posix/XServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/personality.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using TEnvironment = std::map<std::string, std::optional<std::string>>;

const fs::path WineFolder = WINE_FOLDER;
const fs::path Prefix = WineFolder / "prefix";
const fs::path WineHome = WineFolder / "home";

// The prefix is a copy of the tree's shared one where there is one.
TEnvironment SessionEnvironment() {
  const std::string shared = WINE_TEMPLATE;
  return {{"WINEPREFIX", Prefix.string()},
          {"HOME", WineHome.string()},
          {"WINE_PREFIX_TEMPLATE", shared.empty() ? std::nullopt : std::optional<std::string>(shared)}};
}

void WineSession(const char* command) {
  const test::TProcessResult result =
      test::RunProgram(WINE_SESSION, {command}, SessionEnvironment());
  if (result.ExitCode != 0)
    ADD_FAILURE() << "script/wine/session " << command << ": " << result.Errors;
}

// The user whose folder Wine made in the prefix (as it did for this user).
std::string PrefixUser() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : "root";
}

fs::path PrefixAppData() { return Prefix / "drive_c" / "users" / PrefixUser() / "AppData" / "Roaming"; }

// A Linux path as Wine's drive Z: shows it.
std::string WindowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text)
    if (c == '/')
      c = '\\';
  return text;
}

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += Digits[static_cast<unsigned char>(c) >> 4];
    hex += Digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// 1280 X 720, 32 bits, 60 Hz, a joystick sensitivity of 0 (which the dialog
// saves as 1) and the flag for the direct path or the dialog.
std::string Stored(std::uint8_t runLauncher) { return test::SettingsFile({1280, 720, 32, 60, 44, 0, runLauncher}); }
const std::string Saved = test::SettingsFile({1280, 720, 32, 60, 44, 1, 1});

class WineGame : public TGameFolderTest {
protected:
  // One Wine server for the suite, ended with it; the prefix is made once.
  static void SetUpTestSuite() {
    // The launcher starts the game with Wine's loader (WINE), which must run
    // without address-space randomisation, as every Wine program of the
    // project's does (script/wine/settings): the launcher, and so the loader
    // it starts, inherit it from this process.
    ::personality(static_cast<unsigned long>(::personality(0xffffffff)) | ADDR_NO_RANDOMIZE);
    WineSession("start");
    // A desktop's X server always has clients (its window manager, the
    // session), so it never resets; a bare Xvfb resets whenever its last
    // client leaves, and drops a connection that comes just then: one of the
    // game's Wine connections, between two others.
    Server = new test::TXServer({"-noreset"});
  }
  static void TearDownTestSuite() {
    WineSession("stop");
    delete Server;
    Server = nullptr;
  }

  fs::path prefixSettings = PrefixAppData() / "Tavelune" / "GameCfg.cfg";

  void SetUp() override {
    ASSERT_FALSE(Server->Display().empty()) << "Xvfb did not start: " << Server->Errors();
    TGameFolderTest::SetUp();
    fs::remove(game / "Ombrel.exe");
    fs::copy_file(STAND_IN_GAME_WINDOWS, game / "Ombrel.exe");
    fs::create_directories(prefixSettings.parent_path());
  }
  void TearDown() override { fs::remove(prefixSettings); }

  // The game's own environment under Wine, with the X display; the XDG data
  // folder is the native game's and holds no settings file here.
  TEnvironment Environment() const {
    TEnvironment environment = TGameFolderTest::Environment(Server->Display());
    environment.merge(SessionEnvironment());
    environment["WINEDEBUG"] = WINE_DEBUG;
    environment["WINE"] = WINE_LOADER;
    environment["GAME_REPORT"] = WindowsPath(report);
    return environment;
  }

  static test::TXServer* Server;
};

test::TXServer* WineGame::Server = nullptr;

struct AgreeCase {
  const char* name;
  TEnvironment environment; // over the suite's
};

class WineGameAgrees : public WineGame, public testing::WithParamInterface<AgreeCase> {};

// The direct path: the game starts under Wine from its own folder, and finds
// the very settings file that the launcher read.
TEST_P(WineGameAgrees, TheGameStartsUnderWineWithTheSettingsTheLauncherRead) {
  test::WriteBytes(prefixSettings.string(), Stored(0));
  TEnvironment environment = Environment();
  for (const auto& [name, value] : GetParam().environment)
    environment[name] = value;
  if (environment["HOME"] == "<home with .wine>") {
    const fs::path home = root.Path() / "home";
    fs::create_directories(home);
    fs::create_directory_symlink(Prefix, home / ".wine");
    environment["HOME"] = home.string();
  }
  if (environment["WINE"] == "<the loader's bare name>") {
    // Looked for on PATH, as a shell would, never in the working folder.
    const fs::path loader = WINE_LOADER;
    environment["WINE"] = loader.filename().string();
    environment["PATH"] = loader.parent_path().string() + ":/usr/local/bin:/usr/bin:/bin";
  }
  const test::TProcessResult result = test::RunProgram(LauncherPath(), {}, environment);
  EXPECT_EQ(result.ExitCode, 0) << result.Errors;
  const auto started = GameReport();
  ASSERT_FALSE(started.empty()) << "the game did not start: " << result.Errors;
  EXPECT_EQ(started.at("cwd"), WindowsPath(game));
  EXPECT_EQ(started.at("args"), "0");
  EXPECT_EQ(started.at("settings"), Hex(Stored(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineGameAgrees,
    testing::Values(
        AgreeCase{"PrefixOfWinePrefix", {}},
        // No WINEPREFIX: Wine's default, .wine in the home folder.
        AgreeCase{"DefaultPrefixInTheHomeFolder", {{"WINEPREFIX", std::nullopt}, {"HOME", "<home with .wine>"}}},
        // The prefix's record of the folder counts, not the name of today's user.
        AgreeCase{"UserNameUnlikeThePrefixsUserFolder", {{"USER", "somebody-else"}}},
        // The wine command on the path, as a distribution installs it.
        AgreeCase{"WineFromThePath", {{"WINE", std::nullopt}}},
        // WINE=wine64: a command on the path.
        AgreeCase{"WineAsABareName", {{"WINE", "<the loader's bare name>"}}}),
    test::CaseName());

// The dialog saves into the prefix's file, and the game launched from it
// reads exactly the bytes saved.
TEST_F(WineGame, TheDialogsSaveIsWhatTheGameReads) {
  test::WriteBytes(prefixSettings.string(), Stored(1));
  test::TBackgroundProcess launcher(LauncherPath(), {}, Environment());
  const std::string window = test::SearchWindow({"--onlyvisible", "--name", "^Launch Tavelune!$"}, Environment());
  ASSERT_FALSE(window.empty()) << launcher.Errors();
  test::RunProgram("/usr/bin/xdotool",
                   {"windowfocus", "--sync", window, "sleep", "0.3", "key", "Tab", "Tab", "Return"}, Environment());
  EXPECT_EQ(launcher.Wait(test::WaitLimit), 0) << launcher.Errors();
  const auto started = GameReport();
  ASSERT_FALSE(started.empty()) << "the game did not start: " << launcher.Errors();
  EXPECT_EQ(test::ReadBytes(prefixSettings.string()), Saved);
  EXPECT_EQ(started.at("settings"), Hex(Saved));
  EXPECT_FALSE(fs::exists(settings)) << "a settings file in the native game's folder";
}

} // namespace
