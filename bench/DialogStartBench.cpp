// Time from starting "Launcher -options" to its dialog being mapped on the X
// server, against a minimal Qt Widgets program showing one window of the same
// size, empty and with one label, alternated round by round on the display in
// DISPLAY. An empty window loads no font, which any window with text must, so
// the goal is checked against the window with a label. Prints the medians and
// ratios; exits 1 when that ratio is above the goal.
//
//   dialog_start_bench LAUNCHER SETTINGS_FOLDER MINIMAL_QT_WINDOW [ROUNDS]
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
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

constexpr double Goal = 1.2;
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

// The Windows launcher's dialog under Wine against a minimal Win32 dialog.
int WineMain(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s --wine WINE64 LAUNCHER_EXE MINIMAL_DIALOG_EXE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 20;
  xcb_connection_t* connection = WatchTopLevelWindows();
  if (connection == nullptr)
    return 2;
  std::vector<double> launcher, minimal;
  TProgress progress(rounds);
  for (int round = 0; round < rounds; ++round) {
    const double a = TimeToWindow(connection, {argv[2], argv[3], "-options"});
    const double b = TimeToWindow(connection, {argv[2], argv[4]});
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "round %d: no window appeared\n", round);
      return 1;
    }
    launcher.push_back(a);
    minimal.push_back(b);
    progress.Done(round + 1);
  }
  xcb_disconnect(connection);
  const double ratio = Median(launcher) / Median(minimal);
  std::printf("  Launcher.exe -options: %.1f ms; minimal Win32 dialog: %.1f ms; median ratio %.2f (goal at most %.1f); "
              "%d rounds\n",
              Median(launcher) / 1000, Median(minimal) / 1000, ratio, Goal, rounds);
  return ratio <= Goal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--wine")
    return WineMain(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s LAUNCHER SETTINGS_FOLDER MINIMAL_QT_WINDOW [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 30;
  setenv("XDG_DATA_HOME", argv[2], 1);
  xcb_connection_t* connection = WatchTopLevelWindows();
  if (connection == nullptr)
    return 2;

  std::vector<double> launcher, empty, text;
  TProgress progress(rounds);
  for (int round = 0; round < rounds; ++round) {
    const double a = TimeToWindow(connection, {argv[1], "-options"});
    const double b = TimeToWindow(connection, {argv[3]});
    const double c = TimeToWindow(connection, {argv[3], "--text"});
    if (a < 0 || b < 0 || c < 0) {
      std::fprintf(stderr, "round %d: no window appeared\n", round);
      return 1;
    }
    launcher.push_back(a);
    empty.push_back(b);
    text.push_back(c);
    progress.Done(round + 1);
  }
  xcb_disconnect(connection);
  const double ratio = Median(launcher) / Median(text);
  std::printf("  Launcher -options: %.1f ms; minimal Qt window: %.1f ms empty (ratio %.2f), "
              "%.1f ms with a label (ratio %.2f, goal at most %.1f); %d rounds\n",
              Median(launcher) / 1000, Median(empty) / 1000, Median(launcher) / Median(empty),
              Median(text) / 1000, ratio, Goal, rounds);
  return ratio <= Goal ? 0 : 1;
}
