/*
 * Reads another program's windows over AT-SPI and records the events it sends. View polls the
 * desktop until the process has a window of the given title, then walks its tree and copies each
 * object into a plain TAccessible, so that no AT-SPI reference leaves this code. Events reach
 * Heard when the GLib main context runs, which EventsUntil does in its waiting loop; both share
 * the FEvents list. The reader must have connected in its constructor for either to find anything.
 */
#include "tests/qt/ScreenReaderView.h"

#include "tests/support/TestSupport.h"

#include <atspi/atspi.h>

#include <chrono>
#include <thread>

namespace test {

namespace {

// A GLib string or object, freed with the holder.
struct TText {
  gchar* Text = nullptr;
  ~TText() { g_free(Text); }
  // A failed call leaves null here, and a std::string can't be built from null, so it reads as
  // empty.
  std::string Get() const { return Text != nullptr ? Text : ""; }
};

// Owns one reference. The null check is needed because g_object_unref, unlike g_free, complains
// about null. Copying a holder would release the object twice.
template <class T> struct TObject {
  T* Object = nullptr;
  ~TObject() {
    if (Object != nullptr)
      g_object_unref(Object);
  }
};

// The error argument is null, so a failure, such as a program that has just quit, shows up as an
// empty text.
std::string Role(AtspiAccessible* object) {
  const TText name{atspi_accessible_get_role_name(object, nullptr)};
  return name.Get();
}

std::string Name(AtspiAccessible* object) {
  const TText name{atspi_accessible_get_name(object, nullptr)};
  return name.Get();
}

TAccessible Describe(AtspiAccessible* object) {
  TAccessible seen;
  seen.Role = Role(object);
  seen.Name = Name(object);
  const TText description{atspi_accessible_get_description(object, nullptr)};
  seen.Description = description.Get();
  if (GArray* relations = atspi_accessible_get_relation_set(object, nullptr)) {
    for (guint i = 0; i < relations->len; ++i) {
      AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
      if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY)
        for (gint t = 0; t < atspi_relation_get_n_targets(relation); ++t) {
          // Each target comes with a reference of its own, which the holder drops after the name
          // is copied.
          const TObject<AtspiAccessible> target{atspi_relation_get_target(relation, t)};
          seen.LabelledBy.push_back(Name(target.Object));
        }
      // Released one by one, after their targets are read and before the array that holds the
      // pointers goes.
      g_object_unref(relation);
    }
    g_array_free(relations, TRUE);
  }
  // Null for an object without a value. HasValue then stays false, which tells the default zeros
  // from a real value of 0.
  if (AtspiValue* value = atspi_accessible_get_value_iface(object)) {
    seen.HasValue = true;
    seen.Minimum = atspi_value_get_minimum_value(value, nullptr);
    seen.Maximum = atspi_value_get_maximum_value(value, nullptr);
    seen.Current = atspi_value_get_current_value(value, nullptr);
    g_object_unref(value);
  }
  return seen;
}

// Adds the object before its children, so a parent comes ahead of everything under it.
void Walk(AtspiAccessible* object, std::vector<TAccessible>& seen) {
  seen.push_back(Describe(object));
  const gint children = atspi_accessible_get_child_count(object, nullptr);
  for (gint i = 0; i < children; ++i) {
    const TObject<AtspiAccessible> child{atspi_accessible_get_child_at_index(object, i, nullptr)};
    // The tree belongs to a running program and can change between the count and the fetch, so a
    // missing child is skipped.
    if (child.Object != nullptr)
      Walk(child.Object, seen);
  }
}

// The window of pid named title, or null.
AtspiAccessible* FindWindow(int pid, const std::string& title) {
  const TObject<AtspiAccessible> desktop{atspi_get_desktop(0)};
  const gint applications = atspi_accessible_get_child_count(desktop.Object, nullptr);
  for (gint a = 0; a < applications; ++a) {
    const TObject<AtspiAccessible> application{atspi_accessible_get_child_at_index(desktop.Object, a, nullptr)};
    if (application.Object == nullptr ||
        static_cast<int>(atspi_accessible_get_process_id(application.Object, nullptr)) != pid)
      continue;
    const gint windows = atspi_accessible_get_child_count(application.Object, nullptr);
    for (gint w = 0; w < windows; ++w) {
      // Not in a holder, because the match is handed to the caller; windows that don't match are
      // released below.
      AtspiAccessible* window = atspi_accessible_get_child_at_index(application.Object, w, nullptr);
      if (window != nullptr && Name(window) == title)
        return window;
      if (window != nullptr)
        g_object_unref(window);
    }
  }
  return nullptr;
}

} // namespace

TScreenReader::TScreenReader(const std::vector<std::string>& eventTypes) : FTypes(eventTypes) {
  // On failure there is no listener: View then returns nothing at once, and EventsUntil waits out
  // its limit.
  if (atspi_init() < 0)
    return;
  FConnected = true;
  // The listener keeps this pointer for its callbacks, so the reader must stay at one address; it
  // can't be copied.
  auto* listener = atspi_event_listener_new(
      [](AtspiEvent* event, void* reader) { Heard(event, reader); }, this, nullptr);
  FListener = listener;
  for (const std::string& type : FTypes)
    atspi_event_listener_register(listener, type.c_str(), nullptr);
}

TScreenReader::~TScreenReader() {
  // Deregisters first, so no callback can reach a reader that is gone, and leaves AT-SPI last.
  if (auto* listener = static_cast<AtspiEventListener*>(FListener)) {
    for (const std::string& type : FTypes)
      atspi_event_listener_deregister(listener, type.c_str(), nullptr);
    g_object_unref(listener);
  }
  if (FConnected)
    atspi_exit();
}

void TScreenReader::Heard(void* data, void* reader) {
  auto* event = static_cast<AtspiEvent*>(data);
  TAccessibleEvent heard;
  heard.Type = event->type != nullptr ? event->type : "";
  // Role and name are asked for on arrival, as the source may have changed or vanished by the time
  // a test looks.
  if (event->source != nullptr) {
    heard.SourceRole = Role(event->source);
    heard.SourceName = Name(event->source);
  }
  heard.Detail1 = event->detail1;
  // The attached value may hold another type, and reading that as a string would be an error.
  if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr)
    heard.Text = g_value_get_string(&event->any_data);
  static_cast<TScreenReader*>(reader)->FEvents.push_back(heard);
  // The listener's callback owns the event it is given.
  g_boxed_free(atspi_event_get_type(), event);
}

std::vector<TAccessible> TScreenReader::View(int pid, const std::string& title) {
  std::vector<TAccessible> seen;
  if (!FConnected)
    return seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitLimit);
  TObject<AtspiAccessible> window;
  // Looks before it checks the clock, so there is at least one search.
  while ((window.Object = FindWindow(pid, title)) == nullptr && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (window.Object != nullptr)
    Walk(window.Object, seen);
  // Also sets the pointer to null, so the holder's destructor doesn't release the window again.
  g_clear_object(&window.Object);
  return seen;
}

std::vector<TAccessibleEvent>
TScreenReader::EventsUntil(const std::function<bool(const TAccessibleEvent&)>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitLimit);
  // Lets each round test just the new events. It starts at 0 on each call, so an event heard
  // earlier can satisfy the wait.
  std::size_t looked = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Delivers whatever is pending without blocking; this is where Heard gets called.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    for (; looked < FEvents.size(); ++looked)
      if (wanted(FEvents[looked]))
        return FEvents;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A timeout returns the list as well, so the caller has to check that the wanted event is in it.
  return FEvents;
}

} // namespace test
