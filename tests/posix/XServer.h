#pragma once
// An X server of the test's own (Xvfb), on the display number it picks
// itself, ended with the object.

#include "tests/posix/Process.h"

#include <memory>
#include <string>

namespace test {

class TXServer {
public:
  // With audit, the server writes each client's connection (with its
  // process id) and departure to its standard error, which a test reads
  // without becoming a client itself.
  explicit TXServer(bool audit = false);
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

} // namespace test
