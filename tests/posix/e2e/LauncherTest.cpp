// The real Launcher, copied into a game folder beside a stand-in game and
// started as a player starts it.

#include "tests/posix/e2e/GameFolderTest.h"
#include "tests/posix/Process.h"
#include "tests/support/StartUpCases.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string& SmallestFile = test::NewManagerFile;

std::string WithFlag(std::uint8_t flag) {
  std::string bytes = SmallestFile;
  bytes[11] = static_cast<char>(flag);
  return bytes;
}

class GameInstall : public TGameFolderTest {
protected:
  // Runs the launcher to its end, by default with no display.
  test::TProcessResult Run(const std::vector<std::string>& arguments,
                           std::optional<std::string> display = std::nullopt) {
    return test::RunProgram(LauncherPath(), arguments, Environment(std::move(display)));
  }

  std::string GameFolder() const { return game.string() + "/"; }
};

class CommandLine : public GameInstall, public testing::WithParamInterface<test::TCommandLineCase> {};

TEST_P(CommandLine, StartsTheGameOrTakesTheOptionsPath) {
  test::WriteBytes(settings, WithFlag(GetParam().flag));
  const test::TProcessResult result = Run(GetParam().arguments);
  if (GetParam().startsGame) {
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_EQ(result.Errors, "");
    const auto started = GameReport();
    ASSERT_FALSE(started.empty()) << "the game did not start";
    EXPECT_EQ(started.at("cwd"), game.string());
    EXPECT_EQ(started.at("args"), "0");
  } else {
    // The options path, here without a display to show the dialog on.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Errors.find("no display"), std::string::npos) << result.Errors;
    EXPECT_TRUE(GameReport(0.3).empty()) << "the game started";
  }
  EXPECT_EQ(test::ReadBytes(settings), WithFlag(GetParam().flag));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(test::CommandLineCases), test::CaseName());

TEST_F(GameInstall, TheGameRunsInASessionOfItsOwnWithACleanStart) {
  test::WriteBytes(settings, WithFlag(0));
  // A descriptor the launcher inherits, which must not reach the game.
  const int inherited = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(inherited, 3);
  const int exitCode = Run({}).ExitCode;
  ::close(inherited);
  ASSERT_EQ(exitCode, 0);
  const auto started = GameReport();
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.at("sid"), started.at("pid"));
  EXPECT_NE(started.at("sid"), std::to_string(getsid(0)));
  EXPECT_EQ(started.at("fds"), "0 1 2 ");
  EXPECT_EQ(started.at("SigBlk"), "0000000000000000");
  // glibc's posix_spawn hands its two internal signals (32 and 33) to every
  // child as ignored, and the C library of the new program installs its own
  // handlers for them; every other signal must be at its default.
  const auto ignored = std::stoull(started.at("SigIgn"), nullptr, 16);
  EXPECT_EQ(ignored & ~0x180000000ull, 0u) << started.at("SigIgn");
}

// A standard error that nobody reads any more (a closed pipe) makes the
// report's write fail; the launcher still ends with its own exit code.
TEST_F(GameInstall, AStandardErrorWithNoReaderKeepsTheExitCode) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  test::TBackgroundProcess launcher("/bin/sh", {"-c", "exec \"$0\" 2>&3 3>&-", LauncherPath()},
                                    Environment(std::nullopt), pipe[1]);
  ::close(pipe[1]);
  EXPECT_EQ(launcher.Wait(test::WaitLimit), 1) << "141 would be SIGPIPE";
  EXPECT_FALSE(fs::exists(settings));
}

// With room for three descriptors only (standard input closed, so that the
// settings file can be read), no new descriptor can be opened, and that is
// no reason not to start the game. Descriptors opened before the limit was
// lowered (7 and 8 here) reach the game no more than any other.
TEST_F(GameInstall, TheGameStartsUnderTheSmallestDescriptorLimit) {
  if (LAUNCHER_SANITIZED)
    GTEST_SKIP() << "the sanitizers' runtime cannot start with so few descriptors";
  test::WriteBytes(settings, WithFlag(0));
  const test::TProcessResult result = test::RunProgram(
      "/bin/sh", {"-c", "exec 7</dev/null 8</dev/null 0<&- /usr/bin/prlimit --nofile=3 \"$0\"", LauncherPath()},
      Environment(std::nullopt));
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Errors, "");
  // The game runs on its own: its report is waited for, so that it has
  // written it before the test's folder is removed.
  const auto started = GameReport();
  ASSERT_FALSE(started.empty()) << "the game did not start";
  EXPECT_EQ(started.at("fds"), "1 2 ");
}

// A game folder that players may enter but not list. Run as another user,
// since permission bits do not stop root.
TEST_F(GameInstall, TheGameStartsFromAFolderThatCannotBeListed) {
  test::WriteBytes(settings, WithFlag(0));
  ASSERT_EQ(::chmod(game.c_str(), 0711), 0);
  auto environment = Environment(std::nullopt);
  environment["ASAN_OPTIONS"] = "detect_leaks=0";
  const test::TProcessResult result = test::RunProgram(
      "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", LauncherPath()}, environment);
  ::chmod(game.c_str(), 0755);
  if (result.Errors.find("setpriv") != std::string::npos)
    GTEST_SKIP() << "cannot run as nobody here: " << result.Errors;
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Errors, "") << "the game did not start";
}

struct NoDataFolderCase {
  const char* name;
  std::optional<std::string> home, xdgDataHome;
  std::vector<std::string> arguments;
};

class NoDataFolder : public GameInstall, public testing::WithParamInterface<NoDataFolderCase> {};

// A user whom the password database does not know, and whose environment
// names no absolute folder, has no data folder: the launcher says so and
// reads nothing, not the settings file of the folder it was started in.
TEST_P(NoDataFolder, IsReportedAndNothingElseIsRead) {
  const NoDataFolderCase& c = GetParam();
  constexpr uid_t Unknown = 54321;
  if (::getpwuid(Unknown) != nullptr)
    GTEST_SKIP() << "user " << Unknown << " is known here";
  const fs::path work = root.Path() / "work";
  fs::create_directories(work / "Tavelune");
  test::WriteBytes((work / "Tavelune" / "GameCfg.cfg").string(), WithFlag(0));
  auto environment = Environment(std::nullopt);
  environment["ASAN_OPTIONS"] = "detect_leaks=0";
  environment["HOME"] = c.home;
  environment["XDG_DATA_HOME"] = c.xdgDataHome;
  std::vector<std::string> arguments = {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", work.string(),
                                        "/usr/bin/setpriv", "--reuid=54321", "--regid=54321", "--clear-groups",
                                        LauncherPath()};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const test::TProcessResult result = test::RunProgram("/bin/sh", arguments, environment);
  if (result.Errors.find("setpriv") != std::string::npos)
    GTEST_SKIP() << "cannot run as another user here: " << result.Errors;
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_TRUE(std::regex_match(result.Errors,
                               std::regex("Exception EFOpenError in module Launcher at [0-9A-F]{8}\\.\n"
                                          "Cannot open file \"GameCfg\\.cfg\"\\. The system gives no "
                                          "application-data folder for this user\\.\n")))
      << result.Errors;
  EXPECT_TRUE(GameReport(0.3).empty()) << "the game started";
  EXPECT_EQ(test::ReadBytes((work / "Tavelune" / "GameCfg.cfg").string()), WithFlag(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDataFolder,
    testing::Values(NoDataFolderCase{"Unset", std::nullopt, std::nullopt, {}},
                    NoDataFolderCase{"Empty", "", "", {}},
                    NoDataFolderCase{"Relative", "home", "data", {}},
                    NoDataFolderCase{"RelativeWithOptions", ".", ".", {"-options"}}),
    test::CaseName());

TEST_F(GameInstall, AnUnreachableDisplayEndsTheOptionsPathWithAMessage) {
  test::WriteBytes(settings, WithFlag(0));
  const test::TProcessResult result = Run({"-options"}, ":4711");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Errors.find("Cannot show the options: no display"), std::string::npos)
      << result.Errors;
  EXPECT_EQ(test::ReadBytes(settings), WithFlag(0));
}

// Without /proc the launcher cannot learn its own folder. It must not take
// the folder it was started from for it, where a program of that name waits.
TEST_F(GameInstall, WithoutItsOwnFolderTheLauncherStartsNothing) {
  if (LAUNCHER_SANITIZED)
    GTEST_SKIP() << "the sanitizers' runtime needs /proc";
  test::WriteBytes(settings, WithFlag(0));
  const fs::path elsewhere = root.Path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::copy_file(STAND_IN_GAME, elsewhere / "Ombrel.exe");
  std::string reason;
  std::vector<std::string> command = test::PrivateMounts(reason);
  if (command.empty())
    GTEST_SKIP() << "no mount namespace of its own here, to hide /proc in: " << reason;
  const std::string script = "mount -t tmpfs tmpfs /proc || exit 100\ncd \"$1\" && exec \"$0\"";
  command.insert(command.end(), {"/bin/sh", "-c", script, LauncherPath(), elsewhere.string()});
  const test::TProcessResult result =
      test::RunProgram(command.front(), {command.begin() + 1, command.end()}, Environment(std::nullopt));
  ASSERT_NE(result.ExitCode, 100) << "/proc cannot be hidden: " << result.Errors;
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Errors, "Cannot start \"Ombrel.exe\". The launcher cannot tell its own folder.\n");
  EXPECT_TRUE(GameReport(0.3).empty()) << "a program in the working folder was started";
}

struct DisplayCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> environment; // over the default's
  std::vector<std::string> arguments;
  int exitCode;
  const char* errors; // a regular expression; %s stands for the game's path
  bool noSettings = false; // the settings file is missing: the last-resort report
};

class Display : public GameInstall, public testing::WithParamInterface<DisplayCase> {};

// A window system named in QT_QPA_PLATFORM that cannot be reached, one that
// shows nothing on a screen, and one that the toolkit cannot start: each is
// one line on standard error and the exit code of the path taken (1 for the
// options, 0 for a game that cannot start), never an abort and never a wait
// for a box nobody can see.
TEST_P(Display, IsOneLineAndTheExitCodeOfThePath) {
  const DisplayCase& c = GetParam();
  if (!c.noSettings)
    test::WriteBytes(settings, WithFlag(0));
  fs::remove(game / "Ombrel.exe");
  auto environment = Environment(std::nullopt);
  for (const auto& [name, value] : c.environment)
    environment[name] = value;
  const test::TProcessResult result = test::RunProgram(LauncherPath(), c.arguments, environment);
  EXPECT_EQ(result.ExitCode, c.exitCode) << result.Errors;
  std::string errors = c.errors;
  if (const auto at = errors.find("%s"); at != std::string::npos)
    errors.replace(at, 2, std::regex_replace(GameFolder() + "Ombrel.exe", std::regex("[.]"), "[.]"));
  EXPECT_TRUE(std::regex_match(result.Errors, std::regex(errors))) << result.Errors;
  if (c.noSettings)
    EXPECT_FALSE(fs::exists(settings));
  else
    EXPECT_EQ(test::ReadBytes(settings), WithFlag(0));
}

const std::string GameMissing = "Cannot start \"%s\"\\. No such file or directory\\.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Display,
    testing::Values(
        DisplayCase{"NamedX11Unreachable",
                    {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}},
                    {"-options"},
                    1,
                    "Cannot show the options: no display is available \\(QT_QPA_PLATFORM is \"xcb\": "
                    "the X display \":4711\" cannot be reached\\)\\.\n"},
        DisplayCase{"NamedWaylandUnreachable",
                    {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "absent"}},
                    {"-options"},
                    1,
                    "Cannot show the options: no display is available \\(QT_QPA_PLATFORM is "
                    "\"wayland\": the Wayland display \"absent\" cannot be reached\\)\\.\n"},
        DisplayCase{"OffscreenWithADisplay",
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":4711"}},
                    {"-options"},
                    1,
                    "Cannot show the options: no display is available \\(QT_QPA_PLATFORM is "
                    "\"offscreen\": \"offscreen\" shows nothing on a screen\\)\\.\n"},
        DisplayCase{"MinimalWithADisplay",
                    {{"QT_QPA_PLATFORM", "minimal"}, {"DISPLAY", ":4711"}},
                    {"-options"},
                    1,
                    "Cannot show the options: no display is available \\(QT_QPA_PLATFORM is "
                    "\"minimal\": \"minimal\" shows nothing on a screen\\)\\.\n"},
        DisplayCase{"UnknownPlatform",
                    {{"QT_QPA_PLATFORM", "nosuch"}, {"DISPLAY", ":4711"}},
                    {"-options"},
                    1,
                    "Cannot show the options: the window system cannot be started \\(.*nosuch.*\\)\\.\n"},
        // The game cannot start: its report, and no box.
        DisplayCase{"NamedX11UnreachableForABox",
                    {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}}, {}, 0, GameMissing.c_str()},
        DisplayCase{"OffscreenForABox",
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":4711"}}, {}, 0, GameMissing.c_str()},
        DisplayCase{"UnknownPlatformForABox",
                    {{"QT_QPA_PLATFORM", "nosuch"}, {"DISPLAY", ":4711"}},
                    {},
                    0,
                    "Cannot start \"%s\"\\. No such file or directory\\.\n"
                    "Cannot show the message box: the window system cannot be started \\(.*nosuch.*\\)\\.\n"},
        // The settings file cannot be read: the last-resort report, whose box
        // cannot be shown, and still the exit code 1.
        DisplayCase{"UnknownPlatformForTheLastResort",
                    {{"QT_QPA_PLATFORM", "nosuch"}, {"DISPLAY", ":4711"}},
                    {},
                    1,
                    "Exception EFOpenError in module Launcher at [0-9A-F]{8}\\.\n"
                    "Cannot open file \"[^\"]*GameCfg\\.cfg\"\\. No such file or directory\\.\n"
                    "Cannot show the message box: the window system cannot be started \\(.*nosuch.*\\)\\.\n",
                    true}),
    test::CaseName());

// A Windows game (a file that begins as one: Wine is never reached here)
// with its settings in a Wine prefix of the test's own.
class WindowsGame : public GameInstall {
protected:
  fs::path prefix = root.Path() / "prefix";
  fs::path prefixSettings = prefix / "drive_c/users/player/AppData/Roaming/Tavelune/GameCfg.cfg";

  void SetUp() override {
    GameInstall::SetUp();
    std::string bytes = "MZ" + std::string(0x3A, '\0') + test::U32(0x40) + "PE\0\0"s;
    test::WriteBytes((game / "Ombrel.exe").string(), bytes + std::string(64, '\0'));
  }

  std::map<std::string, std::optional<std::string>> Environment() const {
    auto environment = GameInstall::Environment(std::nullopt);
    environment["WINEPREFIX"] = prefix.string();
    environment["USER"] = "player";
    return environment;
  }
};

struct NoWineCase {
  const char* name;
  std::optional<std::string> wine;
  std::string path;
  const char* reason;
};

class NoWine : public WindowsGame, public testing::WithParamInterface<NoWineCase> {};

// Without Wine the game cannot start: the message says why and how to get
// Wine, and the launcher ends with 0 as for any game that cannot start.
TEST_P(NoWine, SaysHowToGetWineAndEndsWithZero) {
  fs::create_directories(prefixSettings.parent_path());
  test::WriteBytes(prefixSettings.string(), WithFlag(0));
  auto environment = Environment();
  environment["WINE"] = GetParam().wine;
  environment["PATH"] = GetParam().path;
  const test::TProcessResult result = test::RunProgram(LauncherPath(), {}, environment);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Errors, "Cannot start \"" + GameFolder() + "Ombrel.exe\". It is a Windows program, which needs "
                           "Wine, and " + GetParam().reason + ".\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoWine,
    testing::Values(NoWineCase{"NoneOnThePath", std::nullopt, "/nowhere",
                               "Wine is not installed (to install it: apt install wine)"},
                    NoWineCase{"WineNamesAMissingFile", "/opt/wine/bin/wine", "/usr/bin:/bin",
                               "the Wine program \"/opt/wine/bin/wine\" cannot be started: No such file or "
                               "directory (to install Wine: apt install wine)"}),
    test::CaseName());

// PATH's relative entries (empty, ".", "bin") stand for the working folder,
// where anything may wait: a wine planted there is never run, and the
// launcher says that Wine is not installed.
TEST_F(WindowsGame, AWinePlantedInTheWorkingFolderIsNeverRun) {
  fs::create_directories(prefixSettings.parent_path());
  test::WriteBytes(prefixSettings.string(), WithFlag(0));
  const fs::path work = root.Path() / "work";
  fs::create_directories(work / "bin");
  for (const fs::path& planted : {work / "wine", work / "bin" / "wine"}) {
    test::WriteBytes(planted.string(), "#!/bin/sh\ntouch \"$0.ran\"\n");
    fs::permissions(planted, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  auto environment = Environment();
  environment["WINE"] = std::nullopt;
  environment["PATH"] = ":.:bin:/nowhere";
  const test::TProcessResult result =
      test::RunProgram("/bin/sh", {"-c", "cd \"$1\" && exec \"$0\"", LauncherPath(), work.string()}, environment);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_TRUE(result.Errors.ends_with("Wine is not installed (to install it: apt install wine).\n")) << result.Errors;
  EXPECT_FALSE(fs::exists(work / "wine.ran")) << "the wine in the working folder ran";
  EXPECT_FALSE(fs::exists(work / "bin" / "wine.ran")) << "the wine in the working folder's bin ran";
}

// Wine makes the prefix at its first start. Before that the launcher looks
// for the settings where the game will keep them, and makes nothing.
TEST_F(WindowsGame, BeforeWineHasMadeThePrefixTheReportNamesThePathInIt) {
  const test::TProcessResult result = test::RunProgram(LauncherPath(), {}, Environment());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_TRUE(result.Errors.ends_with("\nCannot open file \"" + prefixSettings.string() +
                                      "\". No such file or directory.\n"))
      << result.Errors;
  EXPECT_FALSE(fs::exists(prefix)) << "the launcher made the prefix";
}

class BadSettings : public GameInstall, public testing::WithParamInterface<test::TBadSettingsCase> {};

TEST_P(BadSettings, EndWithTheReportAndExitCodeOne) {
  const test::TBadSettingsCase& c = GetParam();
  if (c.bytes)
    test::WriteBytes(settings, *c.bytes);
  const test::TProcessResult result = Run(c.arguments);

  EXPECT_EQ(result.ExitCode, 1);
  const std::string message = test::WithPlaceholders(c.message, settings, "No such file or directory");
  const std::regex expected("Exception " + c.className +
                            " in module Launcher at [0-9A-F]{8}\\.\n");
  EXPECT_TRUE(std::regex_search(result.Errors, expected)) << result.Errors;
  EXPECT_TRUE(result.Errors.ends_with(".\n" + message + "\n")) << result.Errors;
  EXPECT_TRUE(GameReport(0.3).empty()) << "the game started";
  if (c.bytes)
    EXPECT_EQ(test::ReadBytes(settings), *c.bytes);
  else
    EXPECT_FALSE(fs::exists(settings));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettings, testing::ValuesIn(test::BadSettingsCases), test::CaseName());

TEST_F(GameInstall, TheReportedAddressLiesInTheRaisingFunction) {
  const test::TProcessResult result = Run({});
  std::smatch match;
  ASSERT_TRUE(std::regex_search(result.Errors, match, std::regex(" at ([0-9A-F]{8})\\.")));
  // An optimised build inlines helpers into the raising function: the
  // address is theirs, and the function the outermost of the inlined frames
  // (each a function's line, then its source's).
  const test::TProcessResult where = test::RunProgram(
      "/usr/bin/addr2line", {"-f", "-i", "-C", "-e", (game / "Launcher").string(), "0x" + match[1].str()}, {});
  std::vector<std::string> lines;
  std::istringstream output(where.Output);
  for (std::string line; std::getline(output, line);)
    lines.push_back(line);
  ASSERT_GE(lines.size(), 2u) << where.Output;
  if (lines[lines.size() - 2] == "??")
    GTEST_SKIP() << "the launcher was built without debug information";
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("TReadStream::TReadStream")) << where.Output;
}

// A read the system refuses (strace fails every read of the settings file
// with EIO): the report's text is the one a short file gets, and standard
// error adds which file and why.
TEST_F(GameInstall, AReadTheSystemRefusesNamesTheFileAndTheReasonOnStandardError) {
  test::WriteBytes(settings, WithFlag(0));
  auto environment = Environment(std::nullopt);
  // LeakSanitizer cannot work under a tracer, and stops the program.
  environment["ASAN_OPTIONS"] = "detect_leaks=0";
  const test::TProcessResult result =
      test::RunProgram("/usr/bin/strace", {"-f", "-qq", "-o", "/dev/null", "-P", settings, "-e", "trace=read",
                                           "-e", "inject=read:error=EIO", LauncherPath()},
                       environment);
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_TRUE(std::regex_search(result.Errors, std::regex("^Exception EReadError in module Launcher at [0-9A-F]{8}\\.\n")))
      << result.Errors;
  EXPECT_TRUE(result.Errors.ends_with("\nStream read error.\nCannot read file \"" + settings +
                                      "\". Input/output error.\n"))
      << result.Errors;
  EXPECT_TRUE(GameReport(0.3).empty()) << "the game started";
}

struct GameProblemCase {
  const char* name;
  void (*arrange)(const fs::path& gameFile);
  const char* reason;
};

class GameProblem : public GameInstall, public testing::WithParamInterface<GameProblemCase> {};

TEST_P(GameProblem, IsReportedAndTheLauncherStillExitsWithZero) {
  test::WriteBytes(settings, WithFlag(0));
  GetParam().arrange(game / "Ombrel.exe");
  const test::TProcessResult result = Run({});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Errors,
            "Cannot start \"" + GameFolder() + "Ombrel.exe\". " + GetParam().reason + ".\n");
  EXPECT_TRUE(GameReport(0.3).empty());
  // Should a launcher have started itself after all, the next in its chain
  // takes the options path, which ends without a display.
  test::WriteBytes(settings, WithFlag(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameProblem,
    testing::Values(
        GameProblemCase{"Missing", [](const fs::path& file) { fs::remove(file); },
                        "No such file or directory"},
        GameProblemCase{"NotExecutable",
                        [](const fs::path& file) { ::chmod(file.c_str(), 0644); },
                        "Permission denied"},
        // The launcher would start itself, and that launcher itself again.
        GameProblemCase{"HardLinkToTheLauncher",
                        [](const fs::path& file) {
                          fs::remove(file);
                          fs::create_hard_link(file.parent_path() / "Launcher", file);
                        },
                        "It is the launcher itself, not the game"},
        GameProblemCase{"SymbolicLinkToTheLauncher",
                        [](const fs::path& file) {
                          fs::remove(file);
                          fs::create_symlink("Launcher", file);
                        },
                        "It is the launcher itself, not the game"}),
    test::CaseName());

} // namespace
