// The options module: everything that shows a window. The launcher loads it
// only when a window is needed.

#include "OptionsModule.h"

#include "GameConsts.h"
#include "LaunchOmbrelWindow.h"
#include "ShellRun.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#define LAUNCHER_EXPORT extern "C" __attribute__((visibility("default")))

LAUNCHER_EXPORT int LauncherShowErrorBox(const char* title, const char* text);

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A server that is there may still drop one new client when it is busy; a
// few tries tell that apart from one that is not there.
bool X11Reachable() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reachable)
      return true;
    ::usleep(50 * 1000);
  }
  return false;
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

// The application's name for Qt's own use; Qt is given no arguments of the
// launcher's, which ignores every argument but "-options".
int QtArgc = 1;
char QtName[] = "Launcher";
char* QtArgv[] = {QtName, nullptr};

void ShowShellErrorBox(const std::string& title, const std::string& text) {
  LauncherShowErrorBox(title.c_str(), text.c_str());
}

} // namespace

LAUNCHER_EXPORT int LauncherShowErrorBox(const char* title, const char* text) {
  try {
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
      if (!PrepareDisplay())
        return 1;
      application = std::make_unique<QApplication>(QtArgc, QtArgv);
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(title),
                    QString::fromLocal8Bit(text), QMessageBox::Ok);
    box.exec();
    return 0;
  } catch (...) {
    return 1;
  }
}

LAUNCHER_EXPORT int LauncherRunOptions(int, char**, const TOptionsFolders* folders) {
  if (QCoreApplication::instance() == nullptr && !PrepareDisplay()) {
    std::fputs("Cannot show the options: no display is available "
               "(neither DISPLAY nor WAYLAND_DISPLAY names one that can be reached).\n",
               stderr);
    return 1;
  }
  try {
    InitializeGameConsts(TGameFolders{folders->DataPath, folders->CachePath, folders->LevelsPath});
    SetShellErrorBox(&ShowShellErrorBox);
    QApplication application(QtArgc, QtArgv);
    // Window managers find the icon through the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavelune.Launcher"));
    {
      TLaunchOmbrelWindow window;
      window.ShowCentred();
      application.exec();
    } // the dialog's destruction saves the settings
    FinalizeGameConsts();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
