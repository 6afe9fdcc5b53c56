#pragma once
// The real Launcher.exe under wine64, started as a Windows player starts it,
// on an X server of the tests' own (Xvfb), its windows found by process and
// its keys pressed with xdotool. The settings file is the one in the Wine
// prefix's application-data folder, where the Windows program looks for it.

#include "tests/posix/Process.h"
#include "tests/posix/XServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wine {

namespace fs = std::filesystem;
using TEnvironment = std::map<std::string, std::optional<std::string>>;

std::string Setting(const char* name);

// A time the tests allow Wine, in seconds, times WINE_TIME_SCALE (1 unless
// set): the x86 program runs under an emulator, which makes everything
// slower by about that factor, the program's own work and Wine's alike.
double Seconds(double seconds);
// The tests' one bound on a wait for an event, so stretched.
double Patience();
// Whether those times are stretched: the program runs under the emulator.
bool Emulated();

// A Linux path as Wine's drive Z: shows it.
std::string WindowsPath(const fs::path& path);

// A Wine prefix as a player's machine: its folder, the HOME beside it, and
// the user whose profile it holds (C:\users\<User>).
struct TPrefix {
  std::string Folder;
  std::string Home;
  std::string User;

  // The prefix of the tests, its user the Linux user running them.
  static const TPrefix& Tests();
  // A prefix whose user name lies outside its ANSI code page (1252):
  // "Дмитрий", so that every path under the profile has Cyrillic in it.
  static const TPrefix& Player();

  fs::path AppDataFolder() const;
  // The settings file as Windows names it.
  std::string SettingsPath() const;
  TEnvironment Environment() const;
};

// Ends the prefix's Wine server and every Wine process with it.
void EndWine(const TPrefix& prefix);

class WineTest : public testing::Test {
protected:
  // Wine's desktop process stays bound to the X display of the program that
  // first made a window, and outlives it; so each suite of these tests has
  // Wine servers of its own, whose desktop is on this suite's X server.
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The same, on an X server with these options of Xvfb's besides.
  static void SetUpTestSuiteOn(const std::vector<std::string>& serverOptions);

  // The prefix this suite's launchers run in.
  virtual const TPrefix& Prefix() const { return TPrefix::Tests(); }

  test::TTempFolder root;
  fs::path game = root.Path() / "game";
  fs::path work = root.Path() / "work";
  fs::path settings;
  fs::path report = root.Path() / "report";

  void SetUp() override;
  void TearDown() override;

  // The environment of every program the test starts under Wine, with extra.
  TEnvironment Environment(const TEnvironment& extra = {}) const;

  // wine64 Launcher.exe in folder (the game's by default), started from a
  // working folder that is not the game's.
  std::unique_ptr<test::TBackgroundProcess> Start(const std::vector<std::string>& arguments);
  std::unique_ptr<test::TBackgroundProcess> StartIn(const fs::path& folder,
                                                    const std::vector<std::string>& arguments,
                                                    const TEnvironment& extra = {});
  // Runs a Windows program of the tests' under Wine in this prefix.
  test::TProcessResult RunWindowsProgram(const std::vector<std::string>& arguments,
                                         const TEnvironment& extra = {}) const;
  // Runs Wine's reg.exe in this prefix; false, with its exit code and what
  // it said on standard error, when it fails.
  bool Registry(const std::vector<std::string>& arguments) const;

  test::TProcessResult Xdotool(const std::vector<std::string>& arguments) const;

  // The visible window of this process (of any, for none) with this title
  // (a regular expression), or empty when none came within the time or the
  // process ended first.
  std::string WaitForWindow(test::TBackgroundProcess* process, const std::string& title) const;

  // Presses the keys one after another, as the keyboard does (XTEST), once
  // the window has the keyboard focus. There is no window manager: the focus
  // is given to it here, and Wine takes it for a window it activates. A
  // window that never gets it fails the test, and no key is sent.
  void Press(const std::string& window, const std::vector<std::string>& keys) const;

  // The stand-in game's report, or empty when it did not start within
  // seconds (stretched as Seconds does).
  std::map<std::string, std::string> GameReport(double seconds = test::WaitLimit) const;

  // What Windows knows of the dialog with this title, as the window probe
  // reports it: "client", each control by identifier, "focus", and so on;
  // "order" lists the controls' identifiers in z-order.
  std::map<std::string, std::string> Probe(const std::string& title = "Launch Tavelune!") const;

  static test::TXServer* Server;
};

// The settings the tests store, and the same after a save through the
// dialog, which shows a sensitivity of 0 as 1 and saves it so.
extern const std::string Stored;
extern const std::string Saved;

} // namespace wine
