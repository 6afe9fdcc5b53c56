#include "tests/posix/XServer.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace test {

TXServer::TXServer() {
  int pipe[2];
  if (::pipe(pipe) != 0)
    return;
  FServer = std::make_unique<TBackgroundProcess>(
      "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
      std::map<std::string, std::optional<std::string>>{}, pipe[1]);
  ::close(pipe[1]);
  // Xvfb writes the display's number and a line break once it listens.
  std::string digits;
  char c = 0;
  while (digits.size() < 16 && ::read(pipe[0], &c, 1) == 1 && c != '\n')
    digits += c;
  ::close(pipe[0]);
  if (digits.empty() || c != '\n')
    return;
  const std::string display = ":" + digits;
  // Serving once a client gets an answer from it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (RunProgram("/usr/bin/xdotool", {"getdisplaygeometry"}, {{"DISPLAY", display}}, 5).ExitCode == 0) {
      FDisplay = display;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

} // namespace test
