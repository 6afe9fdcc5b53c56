#pragma once
// An X server of the test's own (Xvfb), on the display number it picks
// itself, ended with the object.

#include "tests/posix/Process.h"

#include <memory>
#include <string>

namespace test {

class TXServer {
public:
  TXServer();
  // ":N" once the server accepts connections; empty when it did not start.
  // It has no client until the test makes one.
  const std::string& Display() const { return FDisplay; }
  std::string Errors() const { return FServer ? FServer->Errors() : "no server"; }

private:
  std::unique_ptr<TBackgroundProcess> FServer;
  std::string FDisplay;
};

} // namespace test
