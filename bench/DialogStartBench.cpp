// Time from starting "Launcher -options" to its dialog being mapped on the X
// server, against the same dialog built straight in Qt Widgets (its controls,
// texts and font, and nothing of the launcher's own path), and against a
// minimal Qt Widgets program showing one window of the same size, empty and
// with one label; alternated round by round on the display in DISPLAY, which
// the benchmark's own connection keeps from resetting. The goal is checked
// against the straight dialog: what the launcher's path costs over the
// dialog itself, as the median of the rounds' ratios. Prints the medians and
// ratios; exits 1 when that ratio is above the goal, 2 when a start failed.
//
//   dialog_start_bench LAUNCHER SETTINGS_FOLDER MINIMAL_QT_WINDOW STRAIGHT_QT_DIALOG [ROUNDS]
//
// With --wine, the same for the Windows program under Wine, in the prefix
// that WINEPREFIX names (with its settings file in place): "Launcher.exe
// -options" against a minimal Win32 program that shows one dialog.
//
//   dialog_start_bench --wine WINE64 LAUNCHER_EXE MINIMAL_DIALOG_EXE [ROUNDS]

#include "bench/BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

constexpr double Goal = 1.2;       // under Wine, against a minimal Win32 dialog
constexpr double DialogGoal = 1.03; // against the same dialog built straight in Qt
using Clock = std::chrono::steady_clock;

// Waits for a top-level window to be mapped; false after the timeout.
bool WaitForMap(xcb_connection_t* connection, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      std::free(event);
      if (mapped)
        return true;
    }
    pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&wait, 1, 10);
  }
  return false;
}

// Starts the program, returns the time until its window is mapped, then ends it.
double TimeToWindow(xcb_connection_t* connection, std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (std::string& a : argv)
    pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
    return -1;
  const bool mapped = WaitForMap(connection, 20000);
  const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Let the unmapping of the ended window pass before the next round.
  xcb_flush(connection);
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
    std::free(event);
  return mapped ? elapsed : -1;
}

} // namespace

namespace {

xcb_connection_t* WatchTopLevelWindows() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return nullptr;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  return connection;
}

// The time to each command's window in each round, the commands alternated
// round by round on the watched display; empty when a window did not appear.
std::vector<std::vector<double>> Times(int rounds, const std::vector<std::vector<std::string>>& commands) {
  xcb_connection_t* connection = WatchTopLevelWindows();
  if (connection == nullptr)
    return {};
  std::vector<std::vector<double>> times(commands.size());
  TProgress progress(rounds);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const double time = TimeToWindow(connection, commands[i]);
      if (time < 0) {
        std::fprintf(stderr, "round %d: no window appeared\n", round);
        xcb_disconnect(connection);
        return {};
      }
      times[i].push_back(time);
    }
    progress.Done(round + 1);
  }
  xcb_disconnect(connection);
  return times;
}

std::vector<double> Medians(const std::vector<std::vector<double>>& times) {
  std::vector<double> medians;
  for (const std::vector<double>& series : times)
    medians.push_back(Median(series));
  return medians;
}

// The rounds' ratios of one series to another: each pair ran one after the
// other, so that a machine that slows or speeds up between rounds moves both
// alike.
std::vector<double> Ratios(const std::vector<double>& times, const std::vector<double>& yardstick) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < times.size(); ++i)
    ratios.push_back(times[i] / yardstick[i]);
  return ratios;
}

double PairedRatio(const std::vector<double>& times, const std::vector<double>& yardstick) {
  return Median(Ratios(times, yardstick));
}

// Where the median of such ratios would fall in 95 of 100 runs like this
// one: the middle 95 % of the medians of rounds drawn again at random from
// these (a bootstrap). The draws start from a fixed seed, so that the same
// rounds always give the same interval. A goal inside it is met or missed by
// the noise of the run.
std::pair<double, double> MedianInterval(const std::vector<double>& ratios) {
  constexpr int Draws = 2000;
  std::mt19937 random(1);
  std::uniform_int_distribution<std::size_t> pick(0, ratios.size() - 1);
  std::vector<double> medians;
  std::vector<double> drawn(ratios.size());
  for (int draw = 0; draw < Draws; ++draw) {
    for (double& ratio : drawn)
      ratio = ratios[pick(random)];
    medians.push_back(Median(drawn));
  }
  std::sort(medians.begin(), medians.end());
  return {medians[Draws * 25 / 1000], medians[Draws * 975 / 1000 - 1]};
}

// The Windows launcher's dialog under Wine against a minimal Win32 dialog.
int WineMain(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s --wine WINE64 LAUNCHER_EXE MINIMAL_DIALOG_EXE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 20;
  const std::vector<double> medians = Medians(Times(rounds, {{argv[2], argv[3], "-options"}, {argv[2], argv[4]}}));
  if (medians.empty())
    return 2;
  const double ratio = medians[0] / medians[1];
  std::printf("  Launcher.exe -options: %.1f ms; minimal Win32 dialog: %.1f ms; median ratio %.2f (goal at most %.1f); "
              "%d rounds\n",
              medians[0] / 1000, medians[1] / 1000, ratio, Goal, rounds);
  return ratio <= Goal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--wine")
    return WineMain(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s LAUNCHER SETTINGS_FOLDER MINIMAL_QT_WINDOW STRAIGHT_QT_DIALOG [ROUNDS]\n",
                 argv[0]);
    return 2;
  }
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 30;
  setenv("XDG_DATA_HOME", argv[2], 1);
  const std::vector<std::vector<double>> times =
      Times(rounds, {{argv[1], "-options"}, {argv[4]}, {argv[3]}, {argv[3], "--text"}});
  if (times.empty())
    return 2;
  const std::vector<double> medians = Medians(times);
  const double launcher = medians[0];
  const double straight = medians[1];
  const double empty = medians[2];
  const double text = medians[3];
  const std::vector<double> ratios = Ratios(times[0], times[1]);
  const double ratio = Median(ratios);
  const auto [low, high] = MedianInterval(ratios);
  std::printf("  Launcher -options: %.1f ms; the same dialog built straight in Qt: %.1f ms (paired ratio %.3f, "
              "95 %% interval %.3f to %.3f, goal at most %.2f); minimal Qt window: %.1f ms empty (ratio %.2f), "
              "%.1f ms with a label (ratio %.2f); %d rounds\n",
              launcher / 1000, straight / 1000, ratio, low, high, DialogGoal, empty / 1000, launcher / empty,
              text / 1000, PairedRatio(times[0], times[3]), rounds);
  return ratio <= DialogGoal ? 0 : 1;
}
