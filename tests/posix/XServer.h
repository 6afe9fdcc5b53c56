#pragma once
// An X server of the test's own (Xvfb), on the display number it picks
// itself, ended with the object.

#include "tests/posix/Process.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

class TXServer {
public:
  // Options are Xvfb's own: "-audit", "2" has it write each client's
  // connection (with its process id) and departure to its standard error,
  // which a test reads without becoming a client itself (ConnectionsOf);
  // "-noreset" keeps it from resetting when its last client leaves.
  explicit TXServer(const std::vector<std::string>& options = {});
  // ":N" once the server accepts connections; empty when it did not start.
  // It has no client until the test makes one.
  const std::string& Display() const { return FDisplay; }
  std::string Errors() const { return FServer ? FServer->Errors() : "no server"; }

  // From the audit, in their order: "+N" when client N of process pid
  // connected, "-N" when it left, separated by spaces.
  std::string ConnectionsOf(int pid) const;

private:
  std::unique_ptr<TBackgroundProcess> FServer;
  std::string FDisplay;
};

// The first window that xdotool's search (its options, as for
// `xdotool search --sync`) finds on the environment's display within the
// wait limit; empty, with the reason on standard error, when none came. A
// window that goes away while xdotool looks at it (BadWindow: another
// program's, or a toolkit's short-lived one) is ordinary on a desktop and
// only makes it look again; any other failure of xdotool ends the search.
// Given the program whose window it is, the search also ends, saying how,
// as soon as that program has ended: its window can no longer come.
std::string SearchWindow(const std::vector<std::string>& options,
                         const std::map<std::string, std::optional<std::string>>& environment,
                         double timeoutSeconds = WaitLimit, TBackgroundProcess* owner = nullptr);

} // namespace test
