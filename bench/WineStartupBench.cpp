// Time from starting a Windows launcher under Wine to the game's first
// instruction, on the direct path: the real Launcher.exe against a minimal
// Win32 program doing the same work, alternated round by round, in one Wine
// prefix whose server is already running. Prints the medians and their
// ratio; exits 1 when the ratio is above the goal, 2 when a start failed.
//
//   wine_startup_bench WINE64 LAUNCHER_EXE MINIMAL_EXE STAMP_GAME_EXE [ROUNDS]
//
// WINEPREFIX names the prefix; its application-data folder gets the
// settings file.

#include "bench/BenchTiming.h"
#include "tests/support/SettingsBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double Goal = 1.2;

std::string WindowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// Starts wine64 with program, and returns nanoseconds until the game has
// created the stamp of this start in folder (seen through inotify, so no
// polling delay). Each start has a stamp of its own: a game of an earlier
// round may still be running, and its late stamp, made before the watch
// began, would be an old file that the new game's stamp creates nothing in.
long long TimeToGame(const std::string& wine, const fs::path& program, const fs::path& folder) {
  static int starts = 0;
  const std::string name = "stamp-" + std::to_string(++starts);
  setenv("LAUNCH_STAMP", WindowsPath(folder / name).c_str(), 1);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0)
    return -1;
  std::string programPath = program.string();
  char* argv[] = {const_cast<char*>(wine.c_str()), programPath.data(), nullptr};
  const long long start = NowNanoseconds();
  pid_t child = 0;
  long long reached = -1;
  if (posix_spawn(&child, wine.c_str(), nullptr, nullptr, argv, environ) == 0) {
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    while (reached < 0 && poll(&ready, 1, 20000) == 1) {
      const long long now = NowNanoseconds();
      const ssize_t length = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name) == name)
          reached = now - start;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  close(watch);
  // The game ends on its own; let it go before the next round.
  usleep(50 * 1000);
  return reached;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::getenv("WINEPREFIX") == nullptr) {
    std::fprintf(stderr, "usage: WINEPREFIX=... %s WINE64 LAUNCHER_EXE MINIMAL_EXE STAMP_GAME_EXE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string wine = argv[1];
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 60;
  const fs::path work = fs::temp_directory_path() / ("wine-startup-bench-" + std::to_string(getpid()));
  const fs::path ours = work / "launcher";
  const fs::path minimal = work / "minimal";
  fs::create_directories(ours);
  fs::create_directories(minimal);
  fs::copy(argv[2], ours / "Launcher.exe");
  fs::copy(argv[3], minimal / "MinimalLauncher.exe");
  fs::copy(argv[4], ours / "Ombrel.exe");
  fs::copy(argv[4], minimal / "Ombrel.exe");

  const passwd* user = getpwuid(getuid());
  const fs::path settings = fs::path(std::getenv("WINEPREFIX")) / "drive_c" / "users" /
                            (user != nullptr ? user->pw_name : "root") / "AppData" / "Roaming" / "Tavelune";
  fs::create_directories(settings);
  std::ofstream(settings / "GameCfg.cfg", std::ios::binary)
      << test::TSettingsBytes{}.Bytes();
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");

  std::vector<long long> launcher, baseline;
  int failures = 0;
  TProgress progress(rounds);
  for (int round = 0; round < rounds; ++round) {
    const long long a = TimeToGame(wine, ours / "Launcher.exe", work);
    const long long b = TimeToGame(wine, minimal / "MinimalLauncher.exe", work);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "round %d: the game did not start\n", round);
      ++failures;
      continue;
    }
    launcher.push_back(a);
    baseline.push_back(b);
    progress.Done(round + 1);
  }
  fs::remove_all(work);
  fs::remove(settings / "GameCfg.cfg");
  if (launcher.empty() || failures > 0)
    return 2;
  const double ratio = Median(launcher) / Median(baseline);
  std::printf("  Launcher.exe: %.1f ms, minimal Win32 program: %.1f ms, median ratio %.2f (goal at most %.1f), %d rounds\n",
              Median(launcher) / 1e6, Median(baseline) / 1e6, ratio, Goal, rounds);
  return ratio <= Goal ? 0 : 1;
}
