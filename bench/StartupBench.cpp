// Time from starting a launcher to the game's first instruction, on the direct
// path: the real Launcher against a minimal C program doing the same work,
// alternated round by round. Prints the medians and their ratio; exits 1 when
// the ratio is above the goal, 2 when a start failed.
//
// With --windows-game the game is a Windows program, which Wine runs: the
// time is to Wine's first instruction (the stand-in game is given as WINE),
// against the minimal program spawning WINE directly, with the same goal.
// The launcher's own native path runs in the same rounds, and the launcher's
// work for a Windows game (telling one, finding the Wine prefix's
// application-data folder, starting Wine) must add at most 500 us to it.
//
//   startup_bench LAUNCHER_FOLDER MINIMAL_LAUNCHER STAND_IN_GAME [ROUNDS] [--windows-game]

#include "bench/BenchTiming.h"
#include "tests/support/SettingsBytes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double Goal = 1.3;
constexpr double WindowsGameGoalMicroseconds = 500;

// The start of a Windows program: "MZ", and at the offset at 0x3C, "PE\0\0".
std::string WindowsProgram() {
  std::string bytes = "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0", 4) + std::string("PE\0\0", 4);
  return bytes + std::string(4096, '\0');
}

// A prefix's user.reg of a usual size, with its shell folders after many keys.
std::string UserRegistry() {
  std::string text = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n";
  for (int key = 0; key < 300; ++key)
    text += "[Software\\\\Wine\\\\Key" + std::to_string(key) + "] 1797395523\n#time=1dd8d16668235a0\n"
            "\"Value\"=\"C:\\\\windows\\\\system32\\\\something.dll\"\n\n";
  text += "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1797395523\n"
          "\"AppData\"=\"C:\\\\users\\\\player\\\\AppData\\\\Roaming\"\n";
  return text;
}

// Starts program, waits for it, then for the game's stamp; nanoseconds.
long long TimeToGame(const std::string& program, const std::string& stamp) {
  fs::remove(stamp);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const long long start = NowNanoseconds();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    return -1;
  int status = 0;
  waitpid(child, &status, 0);
  for (int wait = 0; wait < 20000; ++wait) {
    std::ifstream in(stamp, std::ios::binary);
    long long reached = 0;
    if (in.read(reinterpret_cast<char*>(&reached), sizeof reached))
      return reached - start;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return -1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s LAUNCHER_FOLDER MINIMAL_LAUNCHER STAND_IN_GAME [ROUNDS]\n", argv[0]);
    return 2;
  }
  const fs::path launcherFolder = argv[1];
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 200;
  const bool windowsGame = argc > 5 && std::string(argv[5]) == "--windows-game";
  const fs::path work = fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  const fs::path ours = work / "launcher";
  const fs::path native = work / "native"; // with --windows-game: the launcher with a native game
  const fs::path minimal = work / "minimal";
  fs::create_directories(ours);
  fs::create_directories(minimal);
  fs::create_directories(work / "data" / "Tavelune");
  for (const auto& entry : fs::directory_iterator(launcherFolder))
    fs::copy(entry.path(), ours / entry.path().filename());
  fs::copy(argv[2], minimal / "MinimalLauncher");
  const std::string settings = test::TSettingsBytes{}.Bytes();
  if (windowsGame) {
    fs::create_directories(native);
    for (const auto& entry : fs::directory_iterator(launcherFolder))
      fs::copy(entry.path(), native / entry.path().filename());
    fs::copy(argv[3], native / "Ombrel.exe");
    std::ofstream(ours / "Ombrel.exe", std::ios::binary) << WindowsProgram();
    std::ofstream(minimal / "Ombrel.exe", std::ios::binary) << WindowsProgram();
    const fs::path prefix = work / "prefix";
    const fs::path appData = prefix / "drive_c/users/player/AppData/Roaming/Tavelune";
    fs::create_directories(appData);
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    std::ofstream(prefix / "user.reg", std::ios::binary) << UserRegistry();
    std::ofstream(appData / "GameCfg.cfg", std::ios::binary) << settings;
    // The minimal program reads the settings from XDG_DATA_HOME.
    std::ofstream(work / "data" / "Tavelune" / "GameCfg.cfg", std::ios::binary) << settings;
    setenv("WINEPREFIX", prefix.c_str(), 1);
    // "Wine" is the very file the native game is, so that the two paths
    // differ in the launcher's work only.
    setenv("WINE", (native / "Ombrel.exe").c_str(), 1);
  } else {
    fs::copy(argv[3], ours / "Ombrel.exe");
    fs::copy(argv[3], minimal / "Ombrel.exe");
    std::ofstream(work / "data" / "Tavelune" / "GameCfg.cfg", std::ios::binary) << settings;
    unsetenv("WINE");
  }

  const std::string stamp = (work / "stamp").string();
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  setenv("LAUNCH_STAMP", stamp.c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");

  std::vector<long long> launcher, baseline, nativeGame;
  std::vector<long long> added; // each round's Windows-game path less its native one: drift cancels
  TProgress progress(rounds);
  for (int round = 0; round < rounds; ++round) {
    const long long a = TimeToGame((ours / "Launcher").string(), stamp);
    const long long b = TimeToGame((minimal / "MinimalLauncher").string(), stamp);
    const long long c = windowsGame ? TimeToGame((native / "Launcher").string(), stamp) : 0;
    if (a < 0 || b < 0 || c < 0) {
      std::fprintf(stderr, "round %d: the game did not start\n", round);
      fs::remove_all(work);
      return 2;
    }
    launcher.push_back(a);
    baseline.push_back(b);
    nativeGame.push_back(c);
    added.push_back(a - c);
    progress.Done(round + 1);
  }
  fs::remove_all(work);
  if (windowsGame) {
    const double ratio = Median(launcher) / Median(baseline);
    const double extra = Median(added) / 1000;
    std::printf("  Launcher: %.0f us, minimal C program spawning Wine: %.0f us, median ratio %.2f (goal at most "
                "%.1f); the Windows game adds %.0f us (median of the rounds' differences) to the launcher's "
                "%.0f us with a native game (goal at most %.0f), %d rounds\n",
                Median(launcher) / 1000, Median(baseline) / 1000, ratio, Goal, extra, Median(nativeGame) / 1000,
                WindowsGameGoalMicroseconds, rounds);
    return ratio <= Goal && extra <= WindowsGameGoalMicroseconds ? 0 : 1;
  }
  const double ratio = Median(launcher) / Median(baseline);
  std::printf("  Launcher: %.0f us, minimal C program: %.0f us, median ratio %.2f (goal at most %.1f), %d rounds\n",
              Median(launcher) / 1000, Median(baseline) / 1000, ratio, Goal, rounds);
  return ratio <= Goal ? 0 : 1;
}
