// The real Launcher.exe under wine64, started as a Windows player starts it,
// on an X server of the tests' own (Xvfb), its windows found by process and
// its keys pressed with xdotool. The settings file is the one in the Wine
// prefix's application-data folder, where the Windows program looks for it.

#include "launcher/FormDesign.h"
#include "tests/posix/Process.h"
#include "tests/posix/XServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using test::SettingsFile;
using test::TSettings;
using TEnvironment = std::map<std::string, std::optional<std::string>>;

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A Linux path as Wine's drive Z: shows it.
std::string WindowsPath(const fs::path& path) {
  std::string text = "Z:" + fs::absolute(path).string();
  for (char& c : text)
    if (c == '/')
      c = '\\';
  return text;
}

// The prefix's application-data folder, which Windows names
// C:\users\<user>\AppData\Roaming.
std::string UserName() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : "root";
}

fs::path AppDataFolder() {
  return fs::path(Setting("WINEPREFIX")) / "drive_c" / "users" / UserName() / "AppData" / "Roaming";
}

std::string AppDataSettingsPath() {
  return "C:\\users\\" + UserName() + "\\AppData\\Roaming\\Tavelune\\GameCfg.cfg";
}

// Ends the prefix's Wine server and every Wine process with it.
void EndWine() {
  test::RunProgram("/usr/bin/wineserver", {"-k"}, {}, 30);
  test::RunProgram("/usr/bin/wineserver", {"-w"}, {}, 30);
}

class WineTest : public testing::Test {
protected:
  // Wine's desktop process stays bound to the X display of the program that
  // first made a window, and outlives it; so each run of these tests has a
  // Wine server of its own, whose desktop is on this run's X server.
  static void SetUpTestSuite() {
    EndWine();
    Server = new test::TXServer;
  }
  static void TearDownTestSuite() {
    EndWine();
    delete Server;
    Server = nullptr;
  }

  test::TTempFolder root;
  fs::path game = root.Path() / "game";
  fs::path work = root.Path() / "work";
  fs::path settings = AppDataFolder() / "Tavelune" / "GameCfg.cfg";
  fs::path report = root.Path() / "report";

  void SetUp() override {
    ASSERT_FALSE(Server->Display().empty()) << "Xvfb did not start: " << Server->Errors();
    fs::create_directories(game);
    fs::create_directories(work);
    fs::create_directories(settings.parent_path());
    fs::remove(settings);
    fs::copy_file(Setting("LAUNCHER_EXE"), game / "Launcher.exe");
    fs::copy_file(Setting("STAND_IN_GAME_EXE"), game / "Ombrel.exe");
  }
  void TearDown() override { fs::remove(settings); }

  TEnvironment Environment() const {
    return {{"DISPLAY", Server->Display()},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"GAME_REPORT", WindowsPath(report)}};
  }

  // wine64 Launcher.exe, started from a working folder that is not the
  // game's.
  std::unique_ptr<test::TBackgroundProcess> Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"-C", work.string(), Setting("WINE_RUN"),
                                        (game / "Launcher.exe").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<test::TBackgroundProcess>("/usr/bin/env", command, Environment());
  }

  test::TProcessResult Xdotool(const std::vector<std::string>& arguments, double seconds = 10) const {
    return test::RunProgram("/usr/bin/xdotool", arguments, Environment(), seconds);
  }

  // The visible window of this process with this title (a regular
  // expression), or empty when none came within the time.
  std::string WaitForWindow(int pid, const std::string& title) const {
    const test::TProcessResult found = Xdotool(
        {"search", "--sync", "--onlyvisible", "--pid", std::to_string(pid), "--name", title}, 30);
    return found.ExitCode == 0 ? found.Output.substr(0, found.Output.find('\n')) : "";
  }

  // Presses the keys one after another, as the keyboard does (XTEST), once
  // the window has the keyboard focus. There is no window manager: the focus
  // is given to it here, and Wine takes it for a window it activates.
  void Press(const std::string& window, const std::vector<std::string>& keys) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Xdotool({"getwindowfocus"}).Output != window + "\n" &&
           std::chrono::steady_clock::now() < deadline) {
      Xdotool({"windowfocus", "--sync", window});
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const std::string& key : keys) {
      Xdotool({"key", key});
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }

  // The stand-in game's report, or empty when it did not start.
  std::map<std::string, std::string> GameReport(double seconds = 10) const {
    std::map<std::string, std::string> values;
    if (!test::WaitForFile(report.string(), seconds))
      return values;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);)
      values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    return values;
  }

  static test::TXServer* Server;
};

test::TXServer* WineTest::Server = nullptr;

const std::string Stored = SettingsFile({1280, 720, 32, 60, 44, 0, 0});
// The dialog shows a sensitivity of 0 as 1 and saves it so: a save is seen.
const std::string Saved = SettingsFile({1280, 720, 32, 60, 44, 1, 0});

using WineDirectStart = WineTest;

TEST_F(WineDirectStart, StartsTheGameFromItsOwnFolderNotTheWorkingOne) {
  test::WriteBytes(settings.string(), Stored);
  // A decoy in the working folder says so if it is started instead.
  fs::copy_file(Setting("STAND_IN_GAME_EXE"), work / "Ombrel.exe");
  auto launcher = Start({});
  EXPECT_EQ(launcher->Wait(60), 0) << launcher->Errors();
  const auto started = GameReport();
  ASSERT_FALSE(started.empty()) << "the game did not start";
  EXPECT_EQ(started.at("cwd"), WindowsPath(game));
  EXPECT_EQ(started.at("args"), "0");
  EXPECT_EQ(launcher->Errors(), "");
  EXPECT_EQ(test::ReadBytes(settings.string()), Stored);
}

TEST_F(WineDirectStart, AGameThatCannotStartIsReportedByTheShellAndTheLauncherEndsWithZero) {
  test::WriteBytes(settings.string(), Stored);
  fs::remove(game / "Ombrel.exe");
  auto launcher = Start({});
  // Wine's shell says why in a box of its own.
  const std::string box = WaitForWindow(launcher->Pid(), ".");
  ASSERT_FALSE(box.empty()) << "no box came; " << launcher->Errors();
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(30), 0);
  EXPECT_TRUE(launcher->Errors().starts_with("Cannot start \"" + WindowsPath(game) + "\\Ombrel.exe\". "))
      << launcher->Errors();
  EXPECT_TRUE(GameReport(0.5).empty());
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::uint8_t flag;
  bool startsGame;
};

class WineCommandLine : public WineTest, public testing::WithParamInterface<CommandLineCase> {};

// The game starts at once, or the dialog shows; Enter on Close then ends it.
TEST_P(WineCommandLine, StartsTheGameOrShowsTheDialog) {
  const CommandLineCase& c = GetParam();
  test::WriteBytes(settings.string(), SettingsFile({1280, 720, 32, 60, 44, 1, c.flag}));
  auto launcher = Start(c.arguments);
  if (c.startsGame) {
    EXPECT_EQ(launcher->Wait(60), 0) << launcher->Errors();
    EXPECT_FALSE(GameReport().empty()) << "the game did not start";
    EXPECT_EQ(test::ReadBytes(settings.string()), SettingsFile({1280, 720, 32, 60, 44, 1, c.flag}));
    return;
  }
  const std::string window = WaitForWindow(launcher->Pid(), "^Launch Tavelune!$");
  ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  Press(window, {"Return"});
  EXPECT_EQ(launcher->Wait(30), 0);
  EXPECT_TRUE(GameReport(0.5).empty()) << "the game started";
  EXPECT_EQ(test::ReadBytes(settings.string()),
            SettingsFile({1280, 720, 32, 60, 44, 1, static_cast<std::uint8_t>(c.flag != 0)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineCommandLine,
    testing::Values(CommandLineCase{"NoArgumentsFlag0", {}, 0, true},
                    CommandLineCase{"NoArgumentsFlag2", {}, 2, false},
                    CommandLineCase{"OptionsFlag0", {"-options"}, 0, false},
                    CommandLineCase{"OptionsInCapitalsFlag0", {"-OPTIONS"}, 0, false},
                    CommandLineCase{"OptionsAndMoreFlag0", {"-options", "x"}, 0, true},
                    CommandLineCase{"OtherArgumentFlag0", {"-fast"}, 0, true}),
    test::CaseName());

struct BadSettingsCase {
  const char* name;
  std::optional<std::string> bytes; // nullopt: no file at all
  std::vector<std::string> arguments;
  std::string report; // a regular expression of the whole report
};

class WineBadSettings : public WineTest, public testing::WithParamInterface<BadSettingsCase> {};

std::string Quoted(std::string text) {
  return std::regex_replace(text, std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)");
}

// The last-resort report on standard error (its lines end in CR LF, as
// Windows' C runtime writes text) and in an "Application Error" box; after
// OK the launcher ends with exit code 1.
TEST_P(WineBadSettings, EndWithTheReportAndExitCodeOne) {
  const BadSettingsCase& c = GetParam();
  if (c.bytes)
    test::WriteBytes(settings.string(), *c.bytes);
  auto launcher = Start(c.arguments);
  const std::string box = WaitForWindow(launcher->Pid(), "^Application Error$");
  ASSERT_FALSE(box.empty()) << "no box; " << launcher->Errors();
  EXPECT_EQ(launcher->Wait(0.5), -1) << "the launcher ended before OK";
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(30), 1);
  EXPECT_TRUE(std::regex_match(launcher->Errors(), std::regex(c.report))) << launcher->Errors();
  EXPECT_TRUE(GameReport(0.5).empty()) << "the game started";
  if (c.bytes)
    EXPECT_EQ(test::ReadBytes(settings.string()), *c.bytes);
  else
    EXPECT_FALSE(fs::exists(settings));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineBadSettings,
    testing::Values(
        BadSettingsCase{"Missing", std::nullopt, {},
                        "Exception EFOpenError in module Launcher\\.exe at [0-9A-F]{8}\\.\r\nCannot open file \"" +
                            Quoted(AppDataSettingsPath()) + "\"\\. [^\r\n]*[^.\r\n]\\.\r\n"},
        BadSettingsCase{"MissingWithOptions", std::nullopt, {"-options"},
                        "Exception EFOpenError in module Launcher\\.exe at [0-9A-F]{8}\\.\r\nCannot open file \"" +
                            Quoted(AppDataSettingsPath()) + "\"\\. [^\r\n]*[^.\r\n]\\.\r\n"},
        BadSettingsCase{"Empty", "", {},
                        "Exception EReadError in module Launcher\\.exe at [0-9A-F]{8}\\.\r\nStream read error\\.\r\n"},
        BadSettingsCase{"ThirteenBytes", test::NewManagerFile.substr(0, 13), {},
                        "Exception EReadError in module Launcher\\.exe at [0-9A-F]{8}\\.\r\nStream read error\\.\r\n"}),
    test::CaseName());

// The address is the raising code's offset in the image: with the image's
// base it names the function that raised the error.
using WineBadSettingsAddress = WineTest;

TEST_F(WineBadSettingsAddress, LiesInTheRaisingFunction) {
  auto launcher = Start({});
  const std::string box = WaitForWindow(launcher->Pid(), "^Application Error$");
  ASSERT_FALSE(box.empty());
  Press(box, {"Return"});
  ASSERT_EQ(launcher->Wait(30), 1);
  std::smatch match;
  const std::string errors = launcher->Errors();
  ASSERT_TRUE(std::regex_search(errors, match, std::regex(" at ([0-9A-F]{8})\\.")));
  const test::TProcessResult headers = test::RunProgram(Setting("OBJDUMP"), {"-p", Setting("LAUNCHER_EXE")}, {});
  std::smatch base;
  ASSERT_TRUE(std::regex_search(headers.Output, base, std::regex("ImageBase\\s+([0-9a-fA-F]+)")));
  const unsigned long long address = std::stoull(base[1].str(), nullptr, 16) + std::stoull(match[1].str(), nullptr, 16);
  std::ostringstream hex;
  hex << "0x" << std::hex << address;
  // With inlining, the address lies in code inlined into the raising
  // function: the last function addr2line names is the one it was inlined into.
  const test::TProcessResult where =
      test::RunProgram(Setting("ADDR2LINE"), {"-f", "-i", "-C", "-e", Setting("LAUNCHER_EXE"), hex.str()}, {});
  std::vector<std::string> functions;
  std::istringstream lines(where.Output);
  for (std::string function, place; std::getline(lines, function) && std::getline(lines, place);)
    functions.push_back(function);
  ASSERT_FALSE(functions.empty()) << where.Errors;
  EXPECT_TRUE(functions.back().starts_with("TReadStream::TReadStream")) << where.Output;
}

class WineDialog : public WineTest {
protected:
  std::unique_ptr<test::TBackgroundProcess> launcher;
  std::string window;

  void OpenDialog() {
    test::WriteBytes(settings.string(), Stored);
    launcher = Start({"-options"});
    window = WaitForWindow(launcher->Pid(), "^Launch Tavelune!$");
    ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  }

  // What Windows knows of the dialog: "client", each control by identifier,
  // and "focus".
  std::map<std::string, std::string> Probe() const {
    std::map<std::string, std::string> values;
    const test::TProcessResult result =
        test::RunProgram(Setting("WINE_RUN"), {Setting("WINDOW_PROBE_EXE"), "Launch Tavelune!"}, Environment(), 30);
    std::istringstream lines(result.Output);
    for (std::string line; std::getline(lines, line);) {
      if (line.ends_with('\r'))
        line.pop_back();
      if (const auto at = line.find('='); at != std::string::npos)
        values[line.substr(0, at)] = line.substr(at + 1);
    }
    return values;
  }
};

TEST_F(WineDialog, HasTheDesignedClientAreaControlsAndFocus) {
  OpenDialog();
  const auto probe = Probe();
  EXPECT_EQ(probe.at("client"), "267x273");
  // The controls are identified by 100 and their place in the design.
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    const design::TControl& row = design::Controls[i];
    SCOPED_TRACE(std::string(row.Name));
    int left = row.Left;
    int top = row.Top;
    if (row.Parent == design::TParent::GroupBox) {
      left += design::Controls[design::VideoOptionsGroupBox].Left;
      top += design::Controls[design::VideoOptionsGroupBox].Top;
    }
    const std::string place = probe.at(std::to_string(100 + i));
    if (row.SizedToText) {
      // left, top, a width of its text, and the designed height
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(place, parts, std::regex("(-?\\d+),(-?\\d+),(\\d+),(\\d+)")));
      EXPECT_EQ(std::stoi(parts[1]), left);
      EXPECT_EQ(std::stoi(parts[2]), top);
      EXPECT_NEAR(std::stoi(parts[3]), row.Width, 12);
      EXPECT_EQ(std::stoi(parts[4]), row.Height);
    } else {
      EXPECT_EQ(place, std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(row.Width) +
                           "," + std::to_string(row.Height));
    }
  }
  EXPECT_EQ(probe.at("focus"), "100") << "Close has the focus";
  Press(window, {"Return"});
  EXPECT_EQ(launcher->Wait(30), 0);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  bool ends;        // the dialog ends
  bool startsGame;
  std::string file; // the settings file afterwards
  // When it does not end: the keys that close it then. (Under Wine a list
  // with the focus swallows Alt+F4, where Windows' lists pass it on.)
  std::vector<std::string> closeKeys = {"alt+F4"};
};

class WineDialogKeys : public WineDialog, public testing::WithParamInterface<KeyCase> {};

TEST_P(WineDialogKeys, DoWhatThePlayerExpects) {
  const KeyCase& c = GetParam();
  OpenDialog();
  Press(window, c.keys);
  if (c.ends) {
    EXPECT_EQ(launcher->Wait(30), 0) << launcher->Errors();
  } else {
    EXPECT_EQ(launcher->Wait(1), -1) << "the dialog ended";
    EXPECT_EQ(Probe().count("client"), 1u) << "the dialog is gone";
  }
  EXPECT_EQ(!GameReport(c.startsGame ? 10 : 0.5).empty(), c.startsGame);
  EXPECT_EQ(test::ReadBytes(settings.string()), c.file);
  if (!c.ends) {
    Press(window, c.closeKeys);
    EXPECT_EQ(launcher->Wait(30), 0) << "Alt+F4 closes the dialog";
    EXPECT_EQ(test::ReadBytes(settings.string()), Saved);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineDialogKeys,
    testing::Values(KeyCase{"EnterOnCloseEndsAndSaves", {"Return"}, true, false, Saved},
                    KeyCase{"TabTabEnterLaunches", {"Tab", "Tab", "Return"}, true, true, Saved},
                    KeyCase{"EscapeDoesNothing", {"Escape"}, false, false, Stored},
                    KeyCase{"EnterOnAListPressesNoButton", {"Tab", "Tab", "Tab", "Return"}, false, false, Stored,
                            {"shift+Tab", "alt+F4"}},
                    KeyCase{"AltF4EndsAndSaves", {"alt+F4"}, true, false, Saved},
                    KeyCase{"EnterOnTheCheckBoxPressesNoButton", {"shift+Tab", "Return"}, false, false, Stored},
                    KeyCase{"TabWrapsFromTheCheckBoxToClose", {"shift+Tab", "Tab", "Return"}, true, false, Saved}),
    test::CaseName());

} // namespace
