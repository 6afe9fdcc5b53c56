// The real Launcher with "-options" in a real window on an X server (Xvfb),
// driven by key presses sent with xdotool, as a player would use it.

#include "tests/posix/e2e/GameFolderTest.h"
#include "tests/posix/Process.h"
#include "tests/posix/WaylandServer.h"
#include "tests/posix/XServer.h"
#include "tests/qt/ScreenReaderView.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// 1280 X 720, 32 bits, 60 Hz and a joystick sensitivity of 0, which the
// dialog shows as 1 and saves as 1: a save is seen in the file.
const std::string Stored = test::SettingsFile({1280, 720, 32, 60, 44, 0, 0});
const std::string Saved = test::SettingsFile({1280, 720, 32, 60, 44, 1, 0});

class DialogWindow : public TGameFolderTest {
protected:
  // A server for each test, so that no key or focus of one reaches the next.
  std::unique_ptr<test::TXServer> server = std::make_unique<test::TXServer>();

  void SetUp() override {
    ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start: " << server->Errors();
    TGameFolderTest::SetUp();
    test::WriteBytes(settings, Stored);
  }

  std::map<std::string, std::optional<std::string>> Environment() const {
    return TGameFolderTest::Environment(server->Display());
  }

  test::TProcessResult Xdotool(const std::vector<std::string>& arguments) const {
    return test::RunProgram("/usr/bin/xdotool", arguments, Environment());
  }

  std::unique_ptr<test::TBackgroundProcess> StartLauncher(const std::vector<std::string>& arguments) {
    return std::make_unique<test::TBackgroundProcess>(LauncherPath(), arguments, Environment());
  }

  // The window with this title, once it is shown and has the keyboard focus;
  // empty when no such window came. xdotool stays connected while it waits,
  // so the server never resets under the launcher's start.
  std::string WaitForWindow(const std::string& title) const {
    const std::string window = test::SearchWindow({"--onlyvisible", "--name", "^" + title + "$"}, Environment());
    if (window.empty())
      return {};
    // Keys go to the focused window: the server gives it the focus and
    // returns once it has (--sync). The toolkit hears of the focus before
    // it hears of any key pressed after, on the same connection, so that
    // the first key finds the focus on Close.
    if (Xdotool({"windowfocus", "--sync", window}).ExitCode != 0 ||
        Xdotool({"getwindowfocus"}).Output != window + "\n") {
      ADD_FAILURE() << "the window \"" << title << "\" never had the keyboard focus";
      return {};
    }
    return window;
  }

  // The launcher started with arguments, once its window with this title
  // has the focus; null, with the failure recorded, when none came.
  std::unique_ptr<test::TBackgroundProcess> OpenWindow(const std::vector<std::string>& arguments,
                                                       const std::string& title) {
    auto launcher = StartLauncher(arguments);
    if (WaitForWindow(title).empty()) {
      ADD_FAILURE() << "no window \"" << title << "\"; exit code " << launcher->Wait(0)
                    << ", errors: " << launcher->Errors();
      return nullptr;
    }
    return launcher;
  }
};

TEST_F(DialogWindow, EnterAtOnceClosesTheLauncherAndSaves) {
  const auto launcher = OpenWindow({"-options"}, "Launch Tavelune!");
  ASSERT_TRUE(launcher);
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher->Wait(test::WaitLimit), 0) << launcher->Errors();
  EXPECT_EQ(test::ReadBytes(settings), Saved);
  EXPECT_FALSE(test::WaitForFile(report, 0.3)) << "the game started";
}

// The launcher asks the display with a connection of its own before Qt
// starts, and holds it until Qt has its own: were it to leave first, a
// server with no other client would reset under Qt's connection. The
// server's audit shows the order of the launcher's connections each time.
TEST_F(DialogWindow, HoldsItsDisplayUntilQtIsConnected) {
  server = std::make_unique<test::TXServer>(std::vector<std::string>{"-audit", "2"});
  ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start: " << server->Errors();
  // The probe connects, Qt connects, the probe leaves.
  const std::regex handOver(R"(\+(\d+) \+\d+ -\1)");
  for (int start = 0; start < 20; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const auto launcher = StartLauncher({"-options"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::WaitLimit);
    std::string connections;
    while ((connections = server->ConnectionsOf(launcher->Pid())).find('-') == std::string::npos &&
           launcher->Wait(0) == -1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    launcher->Kill(SIGKILL);
    EXPECT_TRUE(std::regex_match(connections, handOver))
        << "the launcher's connections: \"" << connections << "\"; errors: " << launcher->Errors();
  }
}

// Whether the running process has mapped a file whose path holds part.
bool Maps(const test::TBackgroundProcess& process, const std::string& part) {
  std::ifstream maps("/proc/" + std::to_string(process.Pid()) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(part) != std::string::npos)
      return true;
  return false;
}

// A server resets when its last client leaves, and drops a connection that
// came just before. Started while another client connects and leaves over
// and over (as a script polling for a window does, a visit every few
// milliseconds), the launcher goes on to Qt's X11 platform every time: it
// never takes a resetting server for a display that is not there.
TEST_F(DialogWindow, ComesUpWhileAnotherClientComesAndGoes) {
  // A reset also closes a connection whose setup the server has just
  // answered; the poller's next request then meets a closed socket. It
  // counts that instead of dying of SIGPIPE (a handler, unlike SIG_IGN, is
  // not passed on to the launchers the test starts).
  static std::atomic<int> closedUnderThePoller = 0;
  struct sigaction counting {}, previous{};
  counting.sa_handler = [](int) { ++closedUnderThePoller; };
  ::sigaction(SIGPIPE, &counting, &previous);
  std::atomic<bool> polling = true;
  std::thread poller([&] {
    while (polling) {
      xcb_connection_t* other = xcb_connect(server->Display().c_str(), nullptr);
      std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
      xcb_disconnect(other);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int failed = 0;
  for (int start = 0; start < 200; ++start) {
    const auto launcher = StartLauncher({"-options"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::WaitLimit);
    bool onQt = false;
    while (!(onQt = Maps(*launcher, "/libqxcb.so")) && launcher->Wait(0) == -1 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (launcher->Wait(0) != -1) {
      ++failed;
      ADD_FAILURE() << "start " << start << ": ended with " << launcher->Wait(0) << ": " << launcher->Errors();
    } else if (!onQt) {
      ++failed;
      ADD_FAILURE() << "start " << start << ": still not on Qt's X11 platform after 30 s";
    }
  }
  polling = false;
  poller.join();
  ::sigaction(SIGPIPE, &previous, nullptr);
  std::printf("  the server closed the poller's connection under a request %d times\n", closedUnderThePoller.load());
  EXPECT_EQ(failed, 0);
}

// A local X server that drops every connection for a while after the first
// one comes, as one does while it resets (slowly, on a busy machine), and
// then answers: display :N on an abstract socket of the test's own, which
// relays to the test's Xvfb once the while is over. Abstract, so that it
// makes no file in /tmp/.X11-unix; its number one that nobody listens on.
class TResettingDisplay {
public:
  TResettingDisplay(const std::string& target, double dropSeconds) : FTarget(target.substr(1)), FDrop(dropSeconds) {
    for (int number = 600 + ::getpid() % 300; number < 1000 && FListener < 0; ++number) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        continue;
      const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = Address(number);
      if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), AddressLength(address)) == 0 &&
          ::listen(listener, 16) == 0) {
        FListener = listener;
        FDisplay = ":" + std::to_string(number);
      } else {
        ::close(listener);
      }
    }
    if (FListener >= 0)
      FAccepting = std::thread([this] { Accept(); });
  }
  ~TResettingDisplay() {
    FStop = true;
    if (FAccepting.joinable())
      FAccepting.join();
    for (std::thread& relay : FRelays)
      relay.join();
    if (FListener >= 0)
      ::close(FListener);
  }
  TResettingDisplay(const TResettingDisplay&) = delete;
  TResettingDisplay& operator=(const TResettingDisplay&) = delete;

  const std::string& Display() const { return FDisplay; }
  int Dropped() const { return FDropped; }

private:
  // "\0/tmp/.X11-unix/XN", or the path itself when abstract is false.
  static sockaddr_un Address(int number, bool abstract = true) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    path.copy(address.sun_path + (abstract ? 1 : 0), path.size());
    return address;
  }
  static socklen_t AddressLength(const sockaddr_un& address) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(address.sun_path + 1));
  }

  void Accept() {
    std::chrono::steady_clock::time_point first{};
    while (!FStop) {
      pollfd waiting{FListener, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0)
        continue;
      const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      const auto now = std::chrono::steady_clock::now();
      if (FDropped == 0 && first == std::chrono::steady_clock::time_point{})
        first = now;
      if (now - first < std::chrono::duration<double>(FDrop)) {
        ++FDropped;
        ::close(client);
        continue;
      }
      const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = Address(std::stoi(FTarget), false);
      if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        continue;
      }
      FRelays.emplace_back([this, client, server] { Relay(client, server); });
    }
  }

  // Bytes both ways until either side closes.
  void Relay(int client, int server) {
    char buffer[65536];
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!FStop) {
      if (::poll(ends, 2, 50) <= 0)
        continue;
      bool closed = false;
      for (int side = 0; side < 2 && !closed; ++side) {
        if (ends[side].revents == 0)
          continue;
        const ssize_t got = ::read(ends[side].fd, buffer, sizeof buffer);
        closed = got <= 0 || ::send(ends[1 - side].fd, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got;
      }
      if (closed)
        break;
    }
    ::close(client);
    ::close(server);
  }

  std::string FTarget; // the Xvfb's display number
  double FDrop;
  int FListener = -1;
  std::string FDisplay;
  std::atomic<bool> FStop = false;
  std::atomic<int> FDropped = 0;
  std::thread FAccepting;
  std::vector<std::thread> FRelays;
};

struct ResetCase {
  const char* name;
  double dropSeconds;
  bool reachesQt; // else the launcher says the display cannot be reached
};

class DisplayReset : public DialogWindow, public testing::WithParamInterface<ResetCase> {};

// The probe asks a local server that drops connections again while it
// listens, for up to 3 s: one that answers after a second is waited for; one
// that drops every connection for longer is taken for one that cannot be
// reached, once the 3 s are over.
TEST_P(DisplayReset, IsWaitedOutForUpToThreeSeconds) {
  const ResetCase& c = GetParam();
  TResettingDisplay resetting(server->Display(), c.dropSeconds);
  ASSERT_FALSE(resetting.Display().empty()) << "no free display number";
  auto environment = TGameFolderTest::Environment(resetting.Display());
  // Shared memory's descriptors would not pass the relay.
  environment["QT_XCB_NO_MITSHM"] = "1";
  const auto started = std::chrono::steady_clock::now();
  test::TBackgroundProcess launcher(LauncherPath(), {"-options"}, environment);
  const auto deadline = started + std::chrono::duration<double>(test::WaitLimit);
  bool onQt = false;
  while (!(onQt = Maps(launcher, "/libqxcb.so")) && launcher.Wait(0) == -1 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GT(resetting.Dropped(), 0) << "no connection was dropped";
  if (c.reachesQt) {
    EXPECT_TRUE(onQt) << "exit code " << launcher.Wait(0) << ": " << launcher.Errors();
  } else {
    EXPECT_EQ(launcher.Wait(test::WaitLimit), 1);
    EXPECT_NE(launcher.Errors().find("the X display \"" + resetting.Display() + "\" cannot be reached"),
              std::string::npos)
        << launcher.Errors();
    EXPECT_GE(took, 3.0) << "gave up before the 3 s";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayReset,
                         testing::Values(ResetCase{"ForASecond", 1.0, true},
                                         ResetCase{"LongerThanTheWait", 6.0, false}),
                         test::CaseName());

TEST_F(DialogWindow, TabTabEnterLaunchesTheGame) {
  const auto launcher = OpenWindow({"-options"}, "Launch Tavelune!");
  ASSERT_TRUE(launcher);
  Xdotool({"key", "Tab", "Tab", "Return"});
  EXPECT_EQ(launcher->Wait(test::WaitLimit), 0) << launcher->Errors();
  ASSERT_TRUE(test::WaitForFile(report)) << "the game did not start";
  EXPECT_NE(test::ReadBytes(report).find("cwd=" + game.string() + "\n"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(settings), Saved);
}

TEST_F(DialogWindow, EscapeDoesNotCloseTheDialog) {
  const auto launcher = OpenWindow({"-options"}, "Launch Tavelune!");
  ASSERT_TRUE(launcher);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(launcher->Wait(1), -1) << "the launcher ended";
  EXPECT_EQ(test::ReadBytes(settings), Stored);
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher->Wait(test::WaitLimit), 0) << launcher->Errors();
}

// Launch! with a colour depth the list does not hold fails with a box of
// the dialog's own. Once it is closed the focus is back on Launch!, so that
// Enter presses Launch! again (and the dialog stays), not Close.
TEST_F(DialogWindow, AfterItsOwnBoxTheFocusIsWhereItWas) {
  test::WriteBytes(settings, test::SettingsFile({1280, 720, 24, 60, 44, 0, 0}));
  const auto launcher = OpenWindow({"-options"}, "Launch Tavelune!");
  ASSERT_TRUE(launcher);
  for (int box = 1; box <= 2; ++box) {
    SCOPED_TRACE("box " + std::to_string(box));
    Xdotool(box == 1 ? std::vector<std::string>{"key", "Tab", "Tab", "Return"}
                     : std::vector<std::string>{"key", "Return"});
    ASSERT_FALSE(WaitForWindow("Ombrel Launcher").empty()) << launcher->Errors();
    EXPECT_FALSE(Xdotool({"search", "--onlyvisible", "--name", "^Launch Tavelune!$"}).Output.empty())
        << "the dialog is gone";
    Xdotool({"key", "Return"});
    ASSERT_FALSE(WaitForWindow("Launch Tavelune!").empty());
  }
  EXPECT_EQ(launcher->Wait(0.5), -1) << "the launcher ended";
  // The standard report goes to standard error too, one line per box.
  std::string twice;
  for (int i = 0; i < 2; ++i)
    twice += "'' is not a valid integer value.\n";
  EXPECT_EQ(launcher->Errors(), twice);
  EXPECT_FALSE(test::WaitForFile(report, 0.1)) << "the game started";
}

// The pictures of a window's _NET_WM_ICON, by their size, from xprop's
// "-notype 32c" form: "_NET_WM_ICON = W, H, pixel, ..., W, H, pixel, ...".
std::map<int, std::vector<std::uint32_t>> IconPictures(const std::string& xprop) {
  const std::size_t equals = xprop.find('=');
  if (equals == std::string::npos)
    return {};
  std::vector<std::uint32_t> values;
  std::istringstream numbers(xprop.substr(equals + 1));
  for (std::string number; std::getline(numbers, number, ',');)
    values.push_back(static_cast<std::uint32_t>(std::stoul(number)));
  std::map<int, std::vector<std::uint32_t>> pictures;
  for (std::size_t at = 0; at + 2 <= values.size();) {
    const std::size_t width = values[at], height = values[at + 1];
    if (width != height || at + 2 + width * height > values.size())
      break;
    pictures[static_cast<int>(width)].assign(values.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                             values.begin() + static_cast<std::ptrdiff_t>(at + 2 + width * height));
    at += 2 + width * height;
  }
  return pictures;
}

// The dialog and a box shown on its own are Tavelune's to the desktop: the
// desktop entry's name as their class, and the icon, pixel for pixel the
// rendered picture at each size installed beside the desktop entry.
TEST_F(DialogWindow, ItsWindowsSayWhoTheyAre) {
  for (const bool dialog : {true, false}) {
    SCOPED_TRACE(dialog ? "the dialog" : "a box of its own");
    if (!dialog)
      fs::remove(settings);
    const auto launcher = StartLauncher(dialog ? std::vector<std::string>{"-options"} : std::vector<std::string>{});
    const std::string window = WaitForWindow(dialog ? "Launch Tavelune!" : "Application Error");
    ASSERT_FALSE(window.empty()) << launcher->Errors();
    const test::TProcessResult xprop =
        test::RunProgram("/usr/bin/xprop", {"-id", window, "WM_CLASS", "_NET_WM_ICON"}, Environment());
    EXPECT_NE(xprop.Output.find("WM_CLASS(STRING) = \"org.tavelune.Launcher\", \"org.tavelune.Launcher\"\n"),
              std::string::npos)
        << xprop.Output.substr(0, 200);
    EXPECT_NE(xprop.Output.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos) << "no icon";
    const auto pictures = IconPictures(
        test::RunProgram("/usr/bin/xprop", {"-id", window, "-notype", "32c", "_NET_WM_ICON"}, Environment()).Output);
    for (const int size : {16, 32, 48, 64}) {
      SCOPED_TRACE(std::to_string(size) + " x " + std::to_string(size));
      const QImage rendered =
          QImage(QString::fromStdString(std::string(LAUNCHER_ICON_DIR) + "/" + std::to_string(size) + "x" +
                                        std::to_string(size) + "/org.tavelune.Launcher.png"))
              .convertToFormat(QImage::Format_ARGB32);
      ASSERT_EQ(rendered.width(), size) << "the rendered picture is missing";
      ASSERT_EQ(pictures.count(size), 1u) << "no picture of this size in the icon";
      std::size_t differing = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          differing += pictures.at(size)[static_cast<std::size_t>(y * size + x)] != rendered.pixel(x, y);
      EXPECT_EQ(differing, 0u) << "pixels unlike the rendered picture's (0xAARRGGBB, not premultiplied)";
    }
    Xdotool({"key", "Return"});
    EXPECT_EQ(launcher->Wait(test::WaitLimit), dialog ? 0 : 1);
  }
}

// A session bus of the test's own (dbus-daemon), on which AT-SPI's
// accessibility bus is started when first asked for, as on a desktop; the
// bus and what it started end with it. What it starts runs in the test's
// runtime folder, where AT-SPI makes its bus's socket: outside one, every
// such bus on the machine would take the same path in the user's cache
// folder, and a test beside this one would take it over. Its settings stay
// in memory, not in the user's home.
class TSessionBus {
public:
  explicit TSessionBus(const std::filesystem::path& runtimeFolder) {
    int pipe[2];
    if (::pipe(pipe) != 0)
      return;
    FDaemon = std::make_unique<test::TBackgroundProcess>(
        "/usr/bin/dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--print-address=3"},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", std::nullopt},
                                                          {"XDG_RUNTIME_DIR", runtimeFolder.string()},
                                                          {"GSETTINGS_BACKEND", "memory"}},
        pipe[1]);
    ::close(pipe[1]);
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n')
      FAddress += c;
    ::close(pipe[0]);
  }
  const std::string& Address() const { return FAddress; }

private:
  std::unique_ptr<test::TBackgroundProcess> FDaemon;
  std::string FAddress;
};

// What a screen reader finds of the real window through AT-SPI: a dialog
// with the caption, each list named by its label with the text it shows as
// its description, and the slider named by its label with its range and
// value (a stored sensitivity of 0 shows as 1); and what it hears when a
// list's value changes under the keyboard.
TEST_F(DialogWindow, AScreenReaderFindsADialogWithNamedControlsAndTheirValues) {
  test::WriteBytes(settings, test::SettingsFile({1280, 720, 16, 70, 44, 0, 0}));
  const TSessionBus bus(runtime);
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  const test::TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  auto environment = Environment();
  environment["DBUS_SESSION_BUS_ADDRESS"] = bus.Address();
  environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
  test::TScreenReader reader({"object:state-changed:focused"});
  ASSERT_TRUE(reader.Connected()) << "no accessibility bus";
  test::TBackgroundProcess launcher(LauncherPath(), {"-options"}, environment);
  const std::vector<test::TAccessible> seen = reader.View(launcher.Pid(), "Launch Tavelune!");
  ASSERT_FALSE(seen.empty()) << "no window on the accessibility bus; " << launcher.Errors();
  EXPECT_EQ(seen.front().Role, "dialog");
  std::vector<std::string> lists, sliders;
  for (const test::TAccessible& object : seen) {
    const std::string label = object.LabelledBy.empty() ? "" : object.LabelledBy.front();
    if (object.Role == "combo box")
      lists.push_back(label + " = " + object.Description);
    if (object.Role == "slider")
      sliders.push_back(object.Name + " " + std::to_string(static_cast<int>(object.Minimum)) + ".." +
                        std::to_string(static_cast<int>(object.Maximum)) + " = " +
                        std::to_string(static_cast<int>(object.Current)));
  }
  EXPECT_EQ(lists, (std::vector<std::string>{"Screen Resolution: = 1280 X 720", "Colour Depth: = 16",
                                             "Refresh Frequency: = 70"}));
  EXPECT_EQ(sliders, std::vector<std::string>{"Joystick sensitivity: 1..9 = 1"});
  // The player tabs to the colour depth and steps it on: the reader hears
  // the focus move to the list's new item, which it says ("32").
  ASSERT_FALSE(WaitForWindow("Launch Tavelune!").empty());
  Xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Down"});
  const auto heard = [](const test::TAccessibleEvent& event) {
    return event.Type == "object:state-changed:focused" && event.Detail1 == 1 && event.SourceRole == "list item";
  };
  const std::vector<test::TAccessibleEvent> events = reader.EventsUntil(heard);
  std::string said;
  for (const test::TAccessibleEvent& event : events)
    if (event.Type == "object:state-changed:focused" && event.Detail1 == 1)
      said += event.SourceRole + " \"" + event.SourceName + "\"\n";
  EXPECT_NE(said.find("list item \"32\"\n"), std::string::npos) << "the focus moved to:\n" << said;
  Xdotool({"key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher.Wait(test::WaitLimit), 0) << launcher.Errors();
}

// Where the dialog opens, with no window manager to place it: centred on a
// screen where it fits; on a small one at a high scale, where it does not,
// its title bar at the top of the screen and its left edge on it.
struct PlacementCase {
  const char* name;
  const char* screen; // Xvfb's
  const char* scale;  // QT_SCALE_FACTOR
  const char* position; // as xdotool gives it
};

class DialogPlacementOnScreens : public DialogWindow, public testing::WithParamInterface<PlacementCase> {};

TEST_P(DialogPlacementOnScreens, KeepsTheTitleBarOnTheScreen) {
  const PlacementCase& c = GetParam();
  server = std::make_unique<test::TXServer>(std::vector<std::string>{"-screen", "0", c.screen});
  ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start: " << server->Errors();
  auto environment = Environment();
  environment["QT_SCALE_FACTOR"] = c.scale;
  test::TBackgroundProcess launcher(LauncherPath(), {"-options"}, environment);
  const std::string window = test::SearchWindow({"--onlyvisible", "--name", "^Launch Tavelune!$"}, environment);
  ASSERT_FALSE(window.empty()) << launcher.Errors();
  const test::TProcessResult geometry = Xdotool({"getwindowgeometry", window});
  EXPECT_NE(geometry.Output.find("Position: "s + c.position + " "), std::string::npos) << geometry.Output;
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogPlacementOnScreens,
                         testing::Values(PlacementCase{"FitsAndIsCentred", "1024x768x24", "1", "378,247"},
                                         PlacementCase{"Small640x480At200Percent", "640x480x24", "2", "52,0"},
                                         PlacementCase{"FitsAt200PercentOn1920x1200", "1920x1200x24", "2",
                                                       "692,326"}),
                         test::CaseName());

// On a Wayland desktop, which also offers X11 (as XWayland does), the dialog
// is a Wayland window, with the desktop entry's name as its application id;
// where the compositor cannot be reached, it is an X11 window.
TEST_F(DialogWindow, OnAWaylandDesktopTheDialogIsAWaylandWindow) {
  const test::TWaylandServer wayland(runtime.string());
  ASSERT_FALSE(wayland.Display().empty()) << "weston did not start: " << wayland.Errors();
  auto environment = Environment();
  environment["WAYLAND_DISPLAY"] = wayland.Display();
  environment["WAYLAND_DEBUG"] = "1"; // the client's requests, on standard error
  test::TBackgroundProcess launcher(LauncherPath(), {"-options"}, environment);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::WaitLimit);
  while (launcher.Errors().find("set_title(\"Launch Tavelune!\")") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline && launcher.Wait(0) == -1)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string requests = launcher.Errors();
  EXPECT_NE(requests.find("xdg_toplevel"), std::string::npos) << requests.substr(0, 2000);
  EXPECT_NE(requests.find("set_title(\"Launch Tavelune!\")"), std::string::npos);
  EXPECT_NE(requests.find("set_app_id(\"org.tavelune.Launcher\")"), std::string::npos);
  EXPECT_TRUE(Xdotool({"search", "--onlyvisible", "--name", "^Launch Tavelune!$"}).Output.empty())
      << "the dialog is on X11 too";
}

TEST_F(DialogWindow, WithoutItsCompositorTheDialogIsAnX11Window) {
  auto environment = Environment();
  environment["WAYLAND_DISPLAY"] = "wayland-absent";
  test::TBackgroundProcess launcher(LauncherPath(), {"-options"}, environment);
  ASSERT_FALSE(WaitForWindow("Launch Tavelune!").empty()) << launcher.Errors();
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher.Wait(15), 0) << launcher.Errors();
}

// With a display, the last-resort report is also a message box; the
// launcher ends once it is closed.
TEST_F(DialogWindow, AMissingSettingsFileIsReportedInABox) {
  std::filesystem::remove(settings);
  const auto launcher = OpenWindow({}, "Application Error");
  ASSERT_TRUE(launcher);
  EXPECT_EQ(launcher->Wait(0.5), -1) << "the launcher did not wait for OK";
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher->Wait(test::WaitLimit), 1);
  EXPECT_NE(launcher->Errors().find("Exception EFOpenError in module Launcher at "), std::string::npos);
}

TEST_F(DialogWindow, AGameThatCannotStartIsReportedInABox) {
  test::WriteBytes(settings, Stored); // the flag is clear: the direct path
  std::filesystem::remove(game / "Ombrel.exe");
  const auto launcher = OpenWindow({}, "Ombrel.exe");
  ASSERT_TRUE(launcher);
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher->Wait(test::WaitLimit), 0);
  EXPECT_NE(launcher->Errors().find("Cannot start"), std::string::npos) << launcher->Errors();
}

// After Launch! the dialog shows the failure; the launcher ends once the
// box is closed, with the settings saved.
TEST_F(DialogWindow, AGameThatCannotStartAfterLaunchIsReportedInABox) {
  std::filesystem::remove(game / "Ombrel.exe");
  const auto launcher = OpenWindow({"-options"}, "Launch Tavelune!");
  ASSERT_TRUE(launcher);
  Xdotool({"key", "Tab", "Tab", "Return"}); // from Close to Launch!
  ASSERT_FALSE(WaitForWindow("Ombrel.exe").empty()) << launcher->Errors();
  EXPECT_EQ(launcher->Wait(0.5), -1) << "the launcher did not wait for OK";
  Xdotool({"key", "Return"});
  EXPECT_EQ(launcher->Wait(test::WaitLimit), 0);
  EXPECT_NE(launcher->Errors().find("Cannot start"), std::string::npos) << launcher->Errors();
  EXPECT_EQ(test::ReadBytes(settings), Saved);
}

} // namespace
