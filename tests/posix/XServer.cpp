#include "tests/posix/XServer.h"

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
  // Xvfb writes the number once it accepts connections. No client is
  // made to check: when a server's last client leaves it resets, so a check
  // would put a reset in the way of the test's first client.
  if (!digits.empty() && c == '\n')
    FDisplay = ":" + digits;
}

} // namespace test
