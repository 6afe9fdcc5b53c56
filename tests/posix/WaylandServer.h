#pragma once
// A Wayland compositor of the test's own (weston, headless, with its kiosk
// shell), listening in the given runtime folder, ended with the object.

#include "tests/posix/Process.h"

#include <memory>
#include <string>

namespace test {

class TWaylandServer {
public:
  explicit TWaylandServer(const std::string& runtimeFolder);
  // The display's name (for WAYLAND_DISPLAY) once it accepts connections;
  // empty when it did not start.
  const std::string& Display() const { return FDisplay; }
  std::string Errors() const { return FServer ? FServer->Errors() : "no compositor"; }

private:
  std::unique_ptr<TBackgroundProcess> FServer;
  std::string FDisplay;
};

} // namespace test
