// Launcher.exe's saves under Wine as a player's machine meets them: killed at
// random moments, two launchers at once, a full disk. The settings file is a
// few MiB, so that a save takes long enough for a kill to land inside it.
//
// What Wine cannot show: a kill on Windows ends a process as abruptly, but
// what the disk holds after a power cut depends on Windows' cache, which no
// test here reaches.

#include "tests/posix/TraceSteps.h"
#include "tests/wine/WineFixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <regex>
#include <thread>

namespace {

using namespace wine;

// A settings file with a text of 4 MiB, and the sensitivity given.
std::string LargeSettings(std::uint8_t joystick) {
  test::TSettingsBytes file = test::SettingsBytes({1280, 720, 32, 60, 44, joystick, 0});
  file.ExtraText = test::Counted(std::string(4 << 20, 'x'));
  return file.Bytes();
}

// The dialog shows a sensitivity of 0 as 1 and saves it so.
const std::string Old = LargeSettings(0);
const std::string New = LargeSettings(1);

class WineSaves : public WineTest {
protected:
  // The temporaries of saves beside the settings file.
  int Temporaries() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(settings.parent_path()))
      count += entry.path().filename().string().starts_with(".GameCfg.cfg.");
    return count;
  }

  // Asks every open dialog to close at once, as its close box does; true
  // when it asked as many as the launchers given. When not, the failure
  // says what each launcher was doing and which windows Wine had.
  bool CloseDialogs(const std::vector<test::TBackgroundProcess*>& launchers) const {
    const auto started = std::chrono::steady_clock::now();
    const test::TProcessResult result = RunWindowsProgram({Setting("WINDOW_PROBE_EXE"), "--close", "Launch Tavelune!"});
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int asked = result.ExitCode == 0 ? std::stoi(result.Output) : -1;
    if (asked == static_cast<int>(launchers.size()))
      return true;
    std::string state = "asked " + std::to_string(asked) + " of " + std::to_string(launchers.size()) +
                        " dialogs; the probe ended with " + std::to_string(result.ExitCode) + " (-1: not within its time) after " +
                        std::to_string(took) + " s, output \"" + result.Output + "\", errors \"" + result.Errors + "\"\n";
    for (test::TBackgroundProcess* launcher : launchers) {
      const int ended = launcher->Wait(0);
      state += "launcher " + std::to_string(launcher->Pid()) +
               (ended == -1 ? " running" : " ended with " + std::to_string(ended)) + ", errors: \"" +
               launcher->Errors() + "\"\n";
    }
    state += "Wine's windows (process, class, shown, title):\n" +
             RunWindowsProgram({Setting("WINDOW_PROBE_EXE"), "--list"}).Output;
    state += "X's windows titled so: " +
             Xdotool({"search", "--onlyvisible", "--name", "^Launch Tavelune!$"}).Output;
    ADD_FAILURE() << state;
    return false;
  }
};

using WineSaveKills = WineSaves;

// Closing the dialog saves; the launcher is killed at a random moment after
// it was asked to close. The file is always the old content or the new, and
// there is never more than one temporary beside it.
TEST_F(WineSaveKills, LeaveTheOldFileOrTheNewAndAtMostOneTemporary) {
  using Clock = std::chrono::steady_clock;
  // A dialog asked to close, once its save's temporary has appeared (or the
  // launcher has ended, should the save have come and gone between two
  // looks): the moment the delays count from. Under the emulator a probe's
  // start outlasts the save: Enter on Close instead.
  const auto closing = [this]() -> std::unique_ptr<test::TBackgroundProcess> {
    test::WriteBytes(settings.string(), Old);
    auto launcher = Start({"-options"});
    const std::string window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
    if (window.empty()) {
      ADD_FAILURE() << "no dialog; " << launcher->Errors();
      return nullptr;
    }
    if (!Emulated()) {
      if (!CloseDialogs({launcher.get()}))
        return nullptr;
    } else {
      Press(window, {});
      Xdotool({"key", "Return"});
    }
    const auto deadline = Clock::now() + std::chrono::duration<double>(Patience());
    while (Temporaries() == 0 && launcher->Wait(0) == -1 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return launcher;
  };
  // How long a save takes on this machine now, from its temporary's
  // appearing to its rename: the kills are spread over three times the
  // longer of two saves, so that on a fast machine and a busy one alike some
  // land inside the save and most after it.
  int span = 2;
  for (int calibration = 0; calibration < 2; ++calibration) {
    const auto launcher = closing();
    ASSERT_TRUE(launcher);
    const auto from = Clock::now();
    const auto deadline = from + std::chrono::duration<double>(Patience());
    while (Temporaries() > 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
    span = std::max(span, 3 * static_cast<int>(took));
    ASSERT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
    ASSERT_EQ(test::ReadBytes(settings.string()), New);
  }
  // The delays follow from one number, given with every failure so that a
  // failing series can be run again.
  const unsigned int series = std::random_device()();
  std::mt19937 random(series);
  // Fewer rounds where every start is emulated (WINE_SAVE_KILLS). A machine
  // that was busier while the saves were timed than it is now makes them
  // all land after the save: while none has landed inside one, up to as many
  // rounds again follow, each with half the span of the one before.
  const int rounds = Setting("WINE_SAVE_KILLS").empty() ? 100 : std::stoi(Setting("WINE_SAVE_KILLS"));
  int olds = 0;
  int news = 0;
  int interrupted = 0;
  int round = 0;
  for (; round < rounds || (interrupted == 0 && round < 2 * rounds); ++round) {
    if (round >= rounds)
      span = std::max(2, span / 2);
    SCOPED_TRACE("round " + std::to_string(round) + " of delay series " + std::to_string(series) + ", delays up to " +
                 std::to_string(span) + " ms");
    const auto launcher = closing();
    ASSERT_TRUE(launcher);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, span)(random)));
    launcher->Kill(SIGKILL);
    const std::string bytes = test::ReadBytes(settings.string());
    ASSERT_TRUE(bytes == Old || bytes == New) << "the settings file is damaged: " << bytes.size() << " bytes";
    olds += bytes == Old;
    news += bytes == New;
    const int temporaries = Temporaries();
    EXPECT_LE(temporaries, 1);
    interrupted += temporaries;
  }
  std::printf("  %d kills, delays up to %d ms at the end: %d left the old file, %d the new, %d a temporary of the "
              "save they interrupted\n",
              round, span, olds, news, interrupted);
  // Kills that never land inside a save would prove nothing.
  EXPECT_GT(interrupted, 0) << "no kill landed inside a save";
  EXPECT_GT(news, 0);
}

// What a power cut may keep of a save on Windows: the temporary's data once
// it is flushed to the disk, and the rename, which is written through. So
// the data is flushed, after its last write, before the rename. Seen below
// the program's own file code: strace shows Wine's writes and syncs of the
// temporary, and the relay trace's line for MoveFileExW, which the program
// writes on standard error as it makes the call, in their order. (Wine's
// server makes the rename itself; what Windows' disk cache does is
// Windows' own, which Wine cannot show.)
using WineSaveOrder = WineSaves;

TEST_F(WineSaveOrder, FlushesTheDataBeforeTheRename) {
  const std::string debugKey = "HKCU\\Software\\Wine\\Debug";
  ASSERT_TRUE(Registry({"add", debugKey, "/v", "RelayInclude", "/t", "REG_SZ", "/d", "kernel32.MoveFileExW", "/f"}));
  test::WriteBytes(settings.string(), Stored);
  const fs::path log = root.Path() / "trace.log";
  auto launcher = std::make_unique<test::TBackgroundProcess>(
      "/usr/bin/env",
      std::vector<std::string>{"-C", work.string(), "/usr/bin/strace", "-f", "-qq", "-y", "-s", "64", "-o",
                               log.string(), "-e", "trace=write,pwrite64,writev,fsync,fdatasync", Setting("WINE_RUN"),
                               (game / "Launcher.exe").string(), "-options"},
      Environment({{"WINEDEBUG", "+relay"}}));
  const std::string window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
  if (!window.empty())
    Press(window, {"Return"});
  const int exitCode = launcher->Wait(Patience());
  EXPECT_TRUE(Registry({"delete", debugKey, "/v", "RelayInclude", "/f"}));
  ASSERT_FALSE(window.empty()) << "no dialog";
  ASSERT_EQ(exitCode, 0) << launcher->Errors();
  EXPECT_EQ(test::ReadBytes(settings.string()), Saved);

  const std::string temporary = R"(<[^>]*/\.GameCfg\.cfg\.[a-z0-9]+\.tmp>)";
  const std::string steps = test::TraceSteps(
      log.string(), {{std::regex("(write|pwrite64|writev)\\(\\d+" + temporary), "write"},
                     {std::regex("f(data)?sync\\(\\d+" + temporary), "sync"},
                     {std::regex(R"(write\(2<[^>]*>, "[0-9a-f]+:Call KERNEL32\.MoveFileExW)"), "rename"}});
  EXPECT_EQ(steps, "write sync rename ");
}

using WineSaveTogether = WineSaves;

// Two launchers closed in the same moment save at once: both saves land
// whole, and neither reports an error (a box would keep it running).
TEST_F(WineSaveTogether, TwoDialogsClosedAtOnceBothSave) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test::WriteBytes(settings.string(), Old);
    auto first = Start({"-options"});
    auto second = Start({"-options"});
    ASSERT_FALSE(WaitForWindow(first.get(), "^Launch Tavelune!$").empty()) << first->Errors();
    ASSERT_FALSE(WaitForWindow(second.get(), "^Launch Tavelune!$").empty()) << second->Errors();
    ASSERT_TRUE(CloseDialogs({first.get(), second.get()}));
    EXPECT_EQ(first->Wait(Patience()), 0) << first->Errors();
    EXPECT_EQ(second->Wait(Patience()), 0) << second->Errors();
    EXPECT_EQ(first->Errors() + second->Errors(), "");
    EXPECT_TRUE(test::ReadBytes(settings.string()) == New);
    EXPECT_EQ(Temporaries(), 0);
  }
}

// A double click starts two launchers: both read the file (one waits for
// the other's moment with it) and both start the game.
TEST_F(WineSaveTogether, TwoDirectStartsAtOnceBothStartTheGame) {
  test::WriteBytes(settings.string(), Old);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path reports[] = {root.Path() / ("first-" + std::to_string(round)),
                                root.Path() / ("second-" + std::to_string(round))};
    auto first = StartIn(game, {}, {{"GAME_REPORT", WindowsPath(reports[0])}});
    auto second = StartIn(game, {}, {{"GAME_REPORT", WindowsPath(reports[1])}});
    EXPECT_EQ(first->Wait(Patience()), 0) << first->Errors();
    EXPECT_EQ(second->Wait(Patience()), 0) << second->Errors();
    EXPECT_EQ(first->Errors() + second->Errors(), "");
    for (const fs::path& started : reports)
      EXPECT_TRUE(test::WaitForFile(started.string(), Patience())) << "a game did not start";
  }
}

using WineSaveFullDisk = WineSaves;

// The settings folder on a disk too small for a second copy (a private
// tmpfs, mounted for the launcher and a Wine server of its own, which opens
// files for its clients): closing the dialog cannot save, says so in the
// standard report, and leaves the old file whole with nothing beside it.
TEST_F(WineSaveFullDisk, KeepsTheOldFile) {
  const fs::path results = root.Path() / "results";
  fs::create_directories(results);
  test::WriteBytes((root.Path() / "old").string(), Old);
  const std::string script =
      "mount -t tmpfs -o size=6m tmpfs \"$0\" || exit 100\n"
      "cp \"$2/old\" \"$0/GameCfg.cfg\" || exit 101\n"
      "\"$1\" \"$3\" -options 2> \"$2/results/errors\"; echo $? > \"$2/results/code\"\n"
      "wineserver -k; wineserver -w\n"
      "cmp -s \"$2/old\" \"$0/GameCfg.cfg\" && echo same > \"$2/results/same\"\n"
      "ls -A \"$0\" > \"$2/results/names\"\n";
  std::string reason;
  std::vector<std::string> command = test::PrivateMounts(reason);
  if (command.empty())
    GTEST_SKIP() << "no mount namespace of its own here, for a private tmpfs: " << reason;
  if (command.back() != "-m")
    // Wine there would be root's, its server's folder /tmp/.wine-0 made by
    // (or refused as not owned by) this user, which would stop root's Wine.
    GTEST_SKIP() << "a private tmpfs needs a user namespace here, in which Wine would run as root";
  command.insert(command.end(), {"/bin/sh", "-c", script, settings.parent_path().string(), Setting("WINE_RUN"),
                                 root.Path().string(), (game / "Launcher.exe").string()});
  EndWine(Prefix());
  auto shell = std::make_unique<test::TBackgroundProcess>(
      command.front(), std::vector<std::string>(command.begin() + 1, command.end()), Environment());
  // The launcher is the shell's grandchild: its windows are found by title.
  const std::string window = WaitForWindow(nullptr, "^Launch Tavelune!$");
  ASSERT_FALSE(window.empty()) << "no dialog; " << shell->Errors();
  Press(window, {"Return"});
  const std::string box = WaitForWindow(nullptr, "^Ombrel Launcher$");
  ASSERT_FALSE(box.empty()) << "no report of the failed save";
  Press(box, {"Return"});
  ASSERT_EQ(shell->Wait(Patience()), 0) << shell->Errors();
  EXPECT_EQ(test::ReadBytes((results / "code").string()), "0\n");
  // The box says what the store says; standard error adds which file, and
  // why, in the system's words (Wine's; Windows says "There is not enough
  // space on the disk").
  const std::string errors = test::ReadBytes((results / "errors").string());
  EXPECT_TRUE(errors.starts_with("Stream write error. Cannot write file \"" + Prefix().SettingsPath() +
                                 "\". Disk full."))
      << errors;
  EXPECT_TRUE(fs::exists(results / "same")) << "the old file changed";
  EXPECT_EQ(test::ReadBytes((results / "names").string()), "GameCfg.cfg\n");
}

} // namespace
