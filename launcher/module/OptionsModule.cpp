// The options module: everything that shows a window. The launcher loads it
// only when a window is needed.

#include "OptionsModule.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#define LAUNCHER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool X11Reachable() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reachable;
}

bool WaylandReachable() {
  const std::string name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string path = name.starts_with('/') ? name : std::string(runtime ? runtime : "") + "/" + name;
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path)
    return false;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool reachable =
      handle >= 0 && ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (handle >= 0)
    ::close(handle);
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
  return reachable && QFile::exists(plugin);
}

// Qt ends the process when it finds no platform to draw on, so the display is
// checked first; the platform that answered is the one Qt is told to use.
bool PrepareDisplay() {
  if (EnvironmentSet("QT_QPA_PLATFORM"))
    return true;
  if (EnvironmentSet("DISPLAY") && X11Reachable()) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  if (EnvironmentSet("WAYLAND_DISPLAY") && WaylandReachable()) {
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    return true;
  }
  return false;
}

// The application object, created on first use and kept for the process.
QApplication* Application(int argc = 0, char** argv = nullptr) {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
    return existing;
  static int storedArgc = 1;
  static char name[] = "Launcher";
  static char* storedArgv[] = {name, nullptr};
  if (argc > 0) {
    storedArgc = argc;
    return new QApplication(storedArgc, argv);
  }
  return new QApplication(storedArgc, storedArgv);
}

} // namespace

LAUNCHER_EXPORT int LauncherShowErrorBox(const char* title, const char* text) {
  if (QCoreApplication::instance() == nullptr && !PrepareDisplay())
    return 1;
  Application();
  QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(title), QString::fromLocal8Bit(text),
                  QMessageBox::Ok);
  box.exec();
  return 0;
}

LAUNCHER_EXPORT int LauncherRunOptions(int, char**, const TOptionsFolders*) {
  if (QCoreApplication::instance() == nullptr && !PrepareDisplay()) {
    std::fputs("Cannot show the options: no display is available "
               "(neither DISPLAY nor WAYLAND_DISPLAY names one that can be reached).\n",
               stderr);
    return 1;
  }
  std::fputs("The options dialog is not built yet.\n", stderr);
  return 1;
}
