#pragma once
// What a screen reader finds of a program's windows through AT-SPI, read
// as Orca reads it (libatspi), on the accessibility bus of the session bus
// in DBUS_SESSION_BUS_ADDRESS.

#include <string>
#include <vector>

namespace test {

// One accessible object of a window, and what a reader says of it.
struct TAccessible {
  std::string Role; // AT-SPI's role name: "dialog", "combo box", "slider", ...
  std::string Name;
  std::string Description;
  std::vector<std::string> LabelledBy; // the names of the objects that label it
  double Minimum = 0, Maximum = 0, Current = 0; // of one with a value
  bool HasValue = false;
};

// The top-level window of process pid named title, then every object under
// it, depth first; empty when none came within the wait limit.
std::vector<TAccessible> ScreenReaderView(int pid, const std::string& title);

} // namespace test
