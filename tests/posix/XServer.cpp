#include "tests/posix/XServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace test {

TXServer::TXServer(const std::vector<std::string>& options) {
  int pipe[2];
  if (::pipe(pipe) != 0)
    return;
  std::vector<std::string> arguments{"-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  FServer = std::make_unique<TBackgroundProcess>("/usr/bin/Xvfb", arguments,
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

std::string TXServer::ConnectionsOf(int pid) const {
  // "AUDIT: <time>: <server pid>: client 3 connected from local host ( uid=0 gid=0 pid=4711 )"
  // "AUDIT: <time>: <server pid>: client 3 disconnected"
  static const std::regex line(R"(: client (\d+) (connected from local host \( .*pid=(\d+) \)|disconnected)$)");
  std::map<std::string, int> owner; // client number -> process, while connected
  std::string events;
  std::istringstream log(Errors());
  for (std::string text; std::getline(log, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line))
      continue;
    const std::string client = match[1];
    const bool connected = match[3].matched;
    if (connected)
      owner[client] = std::stoi(match[3]);
    if (owner.contains(client) && owner[client] == pid) {
      if (!events.empty())
        events += ' ';
      events += connected ? '+' : '-';
      events += client;
    }
    if (!connected)
      owner.erase(client);
  }
  return events;
}

std::string SearchWindow(const std::vector<std::string>& options,
                         const std::map<std::string, std::optional<std::string>>& environment,
                         double timeoutSeconds, TBackgroundProcess* owner) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  std::vector<std::string> arguments{"search", "--sync"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  for (;;) {
    TBackgroundProcess search("/usr/bin/xdotool", arguments, environment);
    int searched = -1;
    while ((searched = search.Wait(0.02)) < 0 && Clock::now() < deadline)
      if (owner != nullptr && owner->Wait(0) >= 0) {
        std::fprintf(stderr, "no window: its program ended first, with exit code %d; its standard error: %s\n",
                     owner->Wait(0), owner->Errors().c_str());
        return {};
      }
    const std::string output = search.Output();
    if (searched == 0 && !output.empty())
      return output.substr(0, output.find('\n'));
    const std::string errors = search.Errors();
    const bool windowWentAway = errors.find("BadWindow") != std::string::npos;
    if (!windowWentAway || Clock::now() >= deadline) {
      std::fprintf(stderr, "xdotool search: exit code %d: %s\n", searched, errors.c_str());
      return {};
    }
  }
}

} // namespace test
