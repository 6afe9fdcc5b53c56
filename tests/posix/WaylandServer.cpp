/*
 * Starts a headless weston in the given runtime folder and polls its socket until a connection
 * succeeds. The constructor blocks meanwhile; the display's name is stored only on success, so an
 * empty name tells the caller that weston ended early or the wait ran out.
 */
#include "tests/posix/WaylandServer.h"

#include <chrono>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

bool Accepts(const std::string& path) {
  sockaddr_un address{};
  // Linux gives sun_path 108 bytes: a path of 107 fits with its terminating zero, which the zeroed
  // address supplies, and one of 108 is refused.
  if (path.size() >= sizeof address.sun_path)
    return false;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool accepted =
      handle >= 0 && ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (handle >= 0)
    ::close(handle);
  return accepted;
}

} // namespace

TWaylandServer::TWaylandServer(const std::string& runtimeFolder) {
  const std::string name = "wayland-test";
  FServer = std::make_unique<TBackgroundProcess>(
      "/usr/bin/weston",
      std::vector<std::string>{"--backend=headless-backend.so", "--shell=kiosk-shell.so", "--no-config",
                               "--socket=" + name},
      std::map<std::string, std::optional<std::string>>{{"XDG_RUNTIME_DIR", runtimeFolder},
                                                         {"WAYLAND_DISPLAY", std::nullopt},
                                                         {"DISPLAY", std::nullopt}});
  // weston says nothing when it is ready; a Wayland connection made and
  // left again costs the compositor nothing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitLimit);
  // Wait(0) returns -1 while weston still runs, so its early exit ends the polling at once.
  while (std::chrono::steady_clock::now() < deadline && FServer->Wait(0) == -1) {
    if (Accepts(runtimeFolder + "/" + name)) {
      FDisplay = name;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

} // namespace test
