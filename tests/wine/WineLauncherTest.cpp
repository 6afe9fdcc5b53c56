// Launcher.exe under Wine as a player with an ordinary prefix meets it: the
// direct path, the command line, a settings file it cannot read, and the
// dialog's design and keys.

#include "tests/support/StartUpCases.h"
#include "tests/wine/WineFixture.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <regex>
#include <sstream>
#include <sys/personality.h>

namespace {

using namespace wine;
using test::SettingsFile;

using WineDirectStart = WineTest;

TEST_F(WineDirectStart, StartsTheGameFromItsOwnFolderNotTheWorkingOne) {
  test::WriteBytes(settings.string(), Stored);
  // A decoy in the working folder says so if it is started instead.
  fs::copy_file(Setting("STAND_IN_GAME_EXE"), work / "Ombrel.exe");
  auto launcher = Start({});
  EXPECT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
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
  const std::string box = WaitForWindow(launcher.get(), ".");
  ASSERT_FALSE(box.empty()) << "no box came; " << launcher->Errors();
  // Wine runs without address-space randomisation, as every Wine program of
  // the project's must (script/wine/settings): randomised, about one start
  // in thousands ends at once.
  const std::string personality =
      test::ReadBytes("/proc/" + std::to_string(launcher->Pid()) + "/personality");
  EXPECT_NE(std::stoul(personality, nullptr, 16) & ADDR_NO_RANDOMIZE, 0u) << "personality " << personality;
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 0);
  EXPECT_TRUE(launcher->Errors().starts_with("Cannot start \"" + WindowsPath(game) + "\\Ombrel.exe\". "))
      << launcher->Errors();
  EXPECT_TRUE(GameReport(0.5).empty());
}

class WineCommandLine : public WineTest, public testing::WithParamInterface<test::TCommandLineCase> {};

// The game starts at once, or the dialog shows; Enter on Close then ends it.
TEST_P(WineCommandLine, StartsTheGameOrShowsTheDialog) {
  const test::TCommandLineCase& c = GetParam();
  test::WriteBytes(settings.string(), SettingsFile({1280, 720, 32, 60, 44, 1, c.flag}));
  auto launcher = Start(c.arguments);
  if (c.startsGame) {
    EXPECT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
    EXPECT_FALSE(GameReport().empty()) << "the game did not start";
    EXPECT_EQ(test::ReadBytes(settings.string()), SettingsFile({1280, 720, 32, 60, 44, 1, c.flag}));
    return;
  }
  const std::string window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
  ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  Press(window, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 0);
  EXPECT_TRUE(GameReport(0.5).empty()) << "the game started";
  EXPECT_EQ(test::ReadBytes(settings.string()),
            SettingsFile({1280, 720, 32, 60, 44, 1, static_cast<std::uint8_t>(c.flag != 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WineCommandLine, testing::ValuesIn(test::CommandLineCases), test::CaseName());

class WineBadSettings : public WineTest, public testing::WithParamInterface<test::TBadSettingsCase> {};

std::string Quoted(std::string text) {
  return std::regex_replace(text, std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)");
}

// The last-resort report on standard error (its lines end in CR LF, as
// Windows' C runtime writes text) and in an "Application Error" box; after
// OK the launcher ends with exit code 1.
TEST_P(WineBadSettings, EndWithTheReportAndExitCodeOne) {
  const test::TBadSettingsCase& c = GetParam();
  if (c.bytes)
    test::WriteBytes(settings.string(), *c.bytes);
  auto launcher = Start(c.arguments);
  const std::string box = WaitForWindow(launcher.get(), "^Application Error$");
  ASSERT_FALSE(box.empty()) << "no box; " << launcher->Errors();
  EXPECT_EQ(launcher->Wait(Seconds(0.5)), -1) << "the launcher ended before OK";
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 1);
  // The system's reason in Wine's words, whatever they are, as one sentence.
  const std::string message = test::WithPlaceholders(Quoted(c.message), Quoted(TPrefix::Tests().SettingsPath()),
                                                     "[^\r\n]*[^.\r\n]");
  EXPECT_TRUE(std::regex_match(launcher->Errors(), std::regex("Exception " + c.className +
                                                              " in module Launcher\\.exe at [0-9A-F]{8}\\.\r\n" +
                                                              message + "\r\n")))
      << launcher->Errors();
  EXPECT_TRUE(GameReport(0.5).empty()) << "the game started";
  if (c.bytes)
    EXPECT_EQ(test::ReadBytes(settings.string()), *c.bytes);
  else
    EXPECT_FALSE(fs::exists(settings));
}

INSTANTIATE_TEST_SUITE_P(Cases, WineBadSettings, testing::ValuesIn(test::BadSettingsCases), test::CaseName());

// A function's name as addr2line gives it. For x86 it leaves the name
// mangled, without its leading underscore, which the 32-bit target's
// symbols take as their prefix.
std::string Demangled(const std::string& name) {
  if (!name.starts_with("ZN"))
    return name;
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(("_" + name).c_str(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 ? plain.get() : name;
}

// The address is the raising code's offset in the image: with the image's
// base it names the function that raised the error.
using WineBadSettingsAddress = WineTest;

TEST_F(WineBadSettingsAddress, LiesInTheRaisingFunction) {
  auto launcher = Start({});
  const std::string box = WaitForWindow(launcher.get(), "^Application Error$");
  ASSERT_FALSE(box.empty());
  Press(box, {"Return"});
  ASSERT_EQ(launcher->Wait(Patience()), 1);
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
  EXPECT_TRUE(Demangled(functions.back()).starts_with("TReadStream::TReadStream")) << where.Output;
}

class WineDialog : public WineTest {
protected:
  std::unique_ptr<test::TBackgroundProcess> launcher;
  std::string window;

  void OpenDialog() {
    test::WriteBytes(settings.string(), Stored);
    launcher = Start({"-options"});
    window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
    ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  }
};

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
    EXPECT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
  } else {
    EXPECT_EQ(launcher->Wait(Seconds(1)), -1) << "the dialog ended";
    EXPECT_EQ(Probe().count("client"), 1u) << "the dialog is gone";
  }
  EXPECT_EQ(!GameReport(c.startsGame ? test::WaitLimit : 0.5).empty(), c.startsGame);
  EXPECT_EQ(test::ReadBytes(settings.string()), c.file);
  if (!c.ends) {
    Press(window, c.closeKeys);
    EXPECT_EQ(launcher->Wait(Patience()), 0) << "Alt+F4 closes the dialog";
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
