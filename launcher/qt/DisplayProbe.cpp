#include "launcher/qt/DisplayProbe.h"

#include <QFile>
#include <QLibraryInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The probe's connection to the X server, held until Qt has its own.
class THeldX11Connection {
public:
  ~THeldX11Connection() { Release(); }
  bool Connect() {
    Release();
    FConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(FConnection) == 0)
      return true;
    Release();
    return false;
  }
  void Release() {
    if (FConnection != nullptr)
      xcb_disconnect(FConnection);
    FConnection = nullptr;
  }

private:
  xcb_connection_t* FConnection = nullptr;
};

THeldX11Connection X11Probe;

// The number N of a display on this machine ("[unix]:N[.S]"), or empty.
std::string LocalDisplayNumber(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos)
    return {};
  const std::string host = display.substr(0, colon);
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if ((!host.empty() && host != "unix") || number.empty() ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  return number;
}

// Whether a process listens on the X socket of local display N, by its
// path or its abstract name, as the kernel lists listening sockets. It
// listens through the server's resets; a server that is gone leaves at
// most a socket file that nobody listens on. Asked without connecting, so
// that the question cannot itself reset a server.
bool LocalX11ServerListens(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  std::ifstream sockets("/proc/net/unix");
  // "Num: RefCount Protocol Flags Type St Inode Path"; listening: flag __SO_ACCEPTCON, state 01.
  std::string line;
  std::getline(sockets, line);
  while (std::getline(sockets, line)) {
    std::istringstream fields(line);
    std::string num, references, protocol, flags, type, state, inode, name;
    if ((fields >> num >> references >> protocol >> flags >> type >> state >> inode >> name) &&
        flags == "00010000" && state == "01" && (name == path || name == "@" + path))
      return true;
  }
  return false;
}

// Whether Qt could draw through X11 now; else why not.
bool X11Available(std::string& why) {
  const std::string display = Environment("DISPLAY");
  if (display.empty()) {
    why = "DISPLAY is not set";
    return false;
  }
  // An X server resets when its last client leaves, and drops a connection
  // it accepted just before. The wait is bound by that condition: while a
  // server listens on a local display, a dropped connection is asked again
  // at once, so that the probe is first in the queue the server takes once
  // it has reset. A reset can take long on a busy machine; a listening
  // server that drops every connection for ResetLimit (one that refuses
  // this user's authorisation, say) is taken for one that cannot be
  // reached. A display that nobody listens on fails at once.
  constexpr auto ResetLimit = std::chrono::seconds(3);
  constexpr auto Pause = std::chrono::milliseconds(1);
  const std::string number = LocalDisplayNumber(display);
  const auto deadline = std::chrono::steady_clock::now() + ResetLimit;
  for (;;) {
    if (X11Probe.Connect())
      return true;
    if (number.empty() || std::chrono::steady_clock::now() + Pause > deadline || !LocalX11ServerListens(number))
      break;
    std::this_thread::sleep_for(Pause);
  }
  why = "the X display \"" + display + "\" cannot be reached";
  return false;
}

// Whether Qt could draw through Wayland now; else why not.
bool WaylandAvailable(std::string& why) {
  const std::string name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) {
    why = "WAYLAND_DISPLAY is not set";
    return false;
  }
  const std::string path = name.starts_with('/') ? name : Environment("XDG_RUNTIME_DIR") + "/" + name;
  sockaddr_un address{};
  bool reachable = false;
  if (path.size() < sizeof address.sun_path) {
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    reachable = handle >= 0 && ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (handle >= 0)
      ::close(handle);
  }
  if (!reachable) {
    why = "the Wayland display \"" + name + "\" cannot be reached";
    return false;
  }
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
  if (QFile::exists(plugin))
    return true;
  why = "the Wayland display \"" + name +
        "\" answers, but Qt's Wayland platform plugin is not installed (package qt6-wayland)";
  return false;
}

} // namespace

std::string ChoosePlatform(std::string& why) {
  const std::string named = Environment("QT_QPA_PLATFORM");
  std::string reasons;
  const auto refuse = [&reasons](const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
  };
  if (named.empty()) {
    std::string reason;
    if (WaylandAvailable(reason))
      return "wayland";
    refuse(reason);
    if (X11Available(reason))
      return "xcb";
    refuse(reason);
    why = "no display is available (" + reasons + ")";
    return {};
  }
  for (std::size_t start = 0; start <= named.size();) {
    const std::size_t end = std::min(named.find(';', start), named.size());
    const std::string entry = named.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    start = end + 1;
    std::string reason;
    if (name.empty())
      continue;
    if (name == "xcb") {
      if (X11Available(reason))
        return entry;
    } else if (name.starts_with("wayland")) {
      if (WaylandAvailable(reason))
        return entry;
    } else if (name == "offscreen" || name == "minimal") {
      // Nobody could see the window, nor ever close it.
      reason = "\"" + name + "\" shows nothing on a screen";
    } else {
      return entry; // Qt's own to start; a failure there ends the process with the launcher's code
    }
    refuse(reason);
  }
  why = "no display is available (QT_QPA_PLATFORM is \"" + named + "\": " + reasons + ")";
  return {};
}

void ReleaseX11Probe() { X11Probe.Release(); }
