#pragma once
// What a screen reader finds of a program's windows through AT-SPI, and what
// it hears of them, read as Orca reads them (libatspi), on the accessibility
// bus of the session bus in DBUS_SESSION_BUS_ADDRESS.

#include <functional>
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

// One event as a reader hears it: its type ("object:state-changed:focused",
// ...), its source and the text it carries (empty when it carries none).
struct TAccessibleEvent {
  std::string Type;
  std::string SourceRole;
  std::string SourceName;
  std::string Text;
  int Detail1 = 0; // for a state change, 1 when the state was gained
};

// A reader on the bus, from construction to destruction. It registers for
// its events when made, as a reader does when it starts, so that a program
// started after it sends them from its first window on.
class TScreenReader {
public:
  explicit TScreenReader(const std::vector<std::string>& eventTypes);
  ~TScreenReader();
  TScreenReader(const TScreenReader&) = delete;
  TScreenReader& operator=(const TScreenReader&) = delete;

  bool Connected() const { return FConnected; }

  // The top-level window of process pid named title, then every object
  // under it, depth first; empty when none came within the wait limit.
  std::vector<TAccessible> View(int pid, const std::string& title);

  // The events heard so far, after waiting, up to the wait limit, for one
  // that `wanted` accepts.
  std::vector<TAccessibleEvent> EventsUntil(const std::function<bool(const TAccessibleEvent&)>& wanted);

private:
  static void Heard(void* event, void* reader);
  bool FConnected = false;
  void* FListener = nullptr;
  std::vector<std::string> FTypes;
  std::vector<TAccessibleEvent> FEvents;
};

} // namespace test
