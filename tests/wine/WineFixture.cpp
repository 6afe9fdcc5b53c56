#include "tests/wine/WineFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <pwd.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace wine {

// An unset variable and an empty one look the same to callers, which test the result with empty().
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

namespace {

double TimeScale() {
  // Read once, so a later change of the variable has no effect. Text that does not begin with a
  // number makes std::stod throw.
  static const double scale = Setting("WINE_TIME_SCALE").empty() ? 1 : std::stod(Setting("WINE_TIME_SCALE"));
  return scale;
}

} // namespace

double Seconds(double seconds) { return seconds * TimeScale(); }

double Patience() { return Seconds(test::WaitLimit); }

bool Emulated() { return TimeScale() > 1; }

std::string WindowsPath(const fs::path& path) {
  // A relative path is first taken from the current folder; "/tmp/game" becomes "Z:\tmp\game".
  std::string text = "Z:" + fs::absolute(path).string();
  for (char& c : text)
    if (c == '/')
      c = '\\';
  return text;
}

namespace {

std::string LinuxUserName() {
  const passwd* entry = ::getpwuid(::getuid());
  // A user id without a passwd entry, as containers may have, gives no record.
  return entry != nullptr ? entry->pw_name : "root";
}

} // namespace

const TPrefix& TPrefix::Tests() {
  static const TPrefix prefix{Setting("WINEPREFIX"), Setting("HOME"), LinuxUserName()};
  return prefix;
}

const TPrefix& TPrefix::Player() {
  // Folder stays empty when PLAYER_WINEPREFIX is unset, and EndWineOfThePrefixes relies on that to
  // skip this prefix.
  static const TPrefix prefix{Setting("PLAYER_WINEPREFIX"), Setting("PLAYER_WINE_HOME"), "Дмитрий"};
  return prefix;
}

fs::path TPrefix::AppDataFolder() const {
  // The Linux side of the folder that SettingsPath names as C:, so the two must change together.
  return fs::path(Folder) / "drive_c" / "users" / User / "AppData" / "Roaming";
}

std::string TPrefix::SettingsPath() const {
  return "C:\\users\\" + User + "\\AppData\\Roaming\\Tavelune\\GameCfg.cfg";
}

// Wine takes the profile's name from USER, and Linux names as UTF-8 from
// the locale.
TEnvironment TPrefix::Environment() const {
  return {{"WINEPREFIX", Folder}, {"HOME", Home}, {"USER", User}, {"LC_ALL", "C.UTF-8"}};
}

void EndWine(const TPrefix& prefix) {
  // The order matters: -k tells the server to end, -w then waits until it is gone. The results are
  // ignored, since having no server to kill is no error here.
  for (const char* argument : {"-k", "-w"})
    test::RunProgram("/usr/bin/wineserver", {argument}, prefix.Environment(), Patience());
}

namespace {

void EndWineOfThePrefixes() {
  EndWine(TPrefix::Tests());
  // Only the suites that run in the player's prefix are given it.
  if (!TPrefix::Player().Folder.empty())
    EndWine(TPrefix::Player());
}

} // namespace

test::TXServer* WineTest::Server = nullptr;

void WineTest::SetUpTestSuite() { SetUpTestSuiteOn({}); }

void WineTest::SetUpTestSuiteOn(const std::vector<std::string>& serverOptions) {
  EndWineOfThePrefixes();
  // A desktop's X server always has clients (its window manager, the
  // session), so it never resets; a bare Xvfb resets whenever its last
  // client leaves, and drops a connection that comes just then: one of the
  // test's own xdotool calls, between two of Wine's connections.
  std::vector<std::string> options{"-noreset"};
  options.insert(options.end(), serverOptions.begin(), serverOptions.end());
  Server = new test::TXServer(options);
}

void WineTest::TearDownTestSuite() {
  // Wine's processes are clients of this X server, so they end before it does.
  EndWineOfThePrefixes();
  delete Server;
  Server = nullptr;
}

void WineTest::SetUp() {
  // A failed assertion leaves SetUp here with settings still empty; TearDown runs all the same and
  // checks for that.
  ASSERT_FALSE(Server->Display().empty()) << "Xvfb did not start: " << Server->Errors();
  settings = Prefix().AppDataFolder() / "Tavelune" / "GameCfg.cfg";
  fs::create_directories(game);
  fs::create_directories(work);
  fs::create_directories(settings.parent_path());
  // The prefix outlives the test, unlike the folders under root, so an interrupted run may have
  // left a file here.
  fs::remove(settings);
  fs::copy_file(Setting("LAUNCHER_EXE"), game / "Launcher.exe");
  fs::copy_file(Setting("STAND_IN_GAME_EXE"), game / "Ombrel.exe");
}

void WineTest::TearDown() {
  if (!settings.empty())
    fs::remove(settings);
}

TEnvironment WineTest::Environment(const TEnvironment& extra) const {
  TEnvironment environment = Prefix().Environment();
  environment["DISPLAY"] = Server->Display();
  environment["WAYLAND_DISPLAY"] = std::nullopt;
  environment["GAME_REPORT"] = WindowsPath(report);
  // Applied last, and by assignment, so a caller's value replaces one set above.
  for (const auto& [name, value] : extra)
    environment[name] = value;
  return environment;
}

std::unique_ptr<test::TBackgroundProcess> WineTest::Start(const std::vector<std::string>& arguments) {
  return StartIn(game, arguments);
}

std::unique_ptr<test::TBackgroundProcess> WineTest::StartIn(const fs::path& folder,
                                                            const std::vector<std::string>& arguments,
                                                            const TEnvironment& extra) {
  // env changes to the work folder and then becomes the command itself, keeping its process id,
  // the one WaitForWindow searches by.
  std::vector<std::string> command = {"-C", work.string(), Setting("WINE_RUN"), (folder / "Launcher.exe").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return std::make_unique<test::TBackgroundProcess>("/usr/bin/env", command, Environment(extra));
}

test::TProcessResult WineTest::RunWindowsProgram(const std::vector<std::string>& arguments,
                                                 const TEnvironment& extra) const {
  return test::RunProgram(Setting("WINE_RUN"), arguments, Environment(extra), Patience());
}

bool WineTest::Registry(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"reg"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const test::TProcessResult result = RunWindowsProgram(command);
  // The message reads arguments.front(), so callers must pass at least one argument.
  if (result.ExitCode != 0)
    std::cerr << "reg " << arguments.front() << ": exit " << result.ExitCode << "; " << result.Output << result.Errors
              << std::endl;
  return result.ExitCode == 0;
}

test::TProcessResult WineTest::Xdotool(const std::vector<std::string>& arguments) const {
  return test::RunProgram("/usr/bin/xdotool", arguments, Environment(), Patience());
}

std::string WineTest::WaitForWindow(test::TBackgroundProcess* process, const std::string& title) const {
  std::vector<std::string> search = {"--onlyvisible", "--name", title};
  // Inserted after the first option, so that --name and its title stay together.
  if (process != nullptr)
    search.insert(search.begin() + 1, {"--pid", std::to_string(process->Pid())});
  const std::string window = test::SearchWindow(search, Environment(), Patience(), process);
  if (window.empty())
    std::fprintf(stderr, "no window %s; the process then:\n%s", title.c_str(),
                 process != nullptr ? test::Snapshot(process->Pid()).c_str() : "  (any)\n");
  return window;
}

void WineTest::Press(const std::string& window, const std::vector<std::string>& keys) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Patience());
  std::string focus;
  // xdotool ends the id with a line break, hence the one added to window. The focus is read before
  // the deadline is checked, so at least one reading is made.
  while ((focus = Xdotool({"getwindowfocus"}).Output) != window + "\n") {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Keys sent now would go to another window, and the test fail for a
      // reason it would not name.
      ADD_FAILURE() << "window " << window << " never had the keyboard focus; it is on " << focus;
      // ADD_FAILURE does not end the test: the caller goes on, with no key sent.
      return;
    }
    Xdotool({"windowfocus", "--sync", window});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const std::string& key : keys) {
    Xdotool({"key", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

std::map<std::string, std::string> WineTest::GameReport(double seconds) const {
  std::map<std::string, std::string> values;
  if (!test::WaitForFile(report.string(), Seconds(seconds)))
    return values;
  std::ifstream in(report);
  // Splits at the first '=', so "a=b=c" gives "a" the value "b=c". In a line without one, npos + 1
  // wraps to 0 and the whole line becomes both key and value.
  for (std::string line; std::getline(in, line);)
    values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  return values;
}

std::map<std::string, std::string> WineTest::Probe(const std::string& title) const {
  std::map<std::string, std::string> values;
  const test::TProcessResult result = RunWindowsProgram({Setting("WINDOW_PROBE_EXE"), title});
  // 1: no such dialog; anything else is the probe's own failure, which a
  // test that finds no dialog must be able to tell apart.
  if (result.ExitCode != 0)
    std::cerr << "window probe: exit " << result.ExitCode << "; " << result.Errors << std::endl;
  std::istringstream lines(result.Output);
  for (std::string line; std::getline(lines, line);) {
    // The Windows program's text output ends its lines with \r\n, and getline takes off only the
    // \n.
    if (line.ends_with('\r'))
      line.pop_back();
    if (const auto at = line.find('='); at != std::string::npos) {
      // Only bare numbers enter "order": "1=...", "text.1=...", "2=..." give "1,2". Controls that
      // share an identifier appear there repeatedly, while values keeps the last one's bounds.
      const std::string key = line.substr(0, at);
      values[key] = line.substr(at + 1);
      // The controls, by their numeric identifiers, in z-order.
      if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
        values["order"] += (values["order"].empty() ? "" : ",") + key;
    }
  }
  return values;
}

// Both are built during static initialization, so static objects in other source files must not
// depend on them.
const std::string Stored = test::SettingsFile({1280, 720, 32, 60, 44, 0, 0});
const std::string Saved = test::SettingsFile({1280, 720, 32, 60, 44, 1, 0});

} // namespace wine
