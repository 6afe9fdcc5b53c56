// The options module: everything that shows a window. The launcher loads it
// only when a window is needed.

#include "launcher/qt/OptionsModule.h"

#include "game/GameConsts.h"
#include "launcher/qt/LaunchOmbrelWindow.h"
#include "launcher/LastResort.h"
#include "launcher/ShellRun.h"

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

// The probe's connection to the X server, held until Qt has its own. An X
// server whose last client leaves resets itself, and refuses connections
// while it does: were the probe to leave before Qt came, Qt's connection
// would meet the reset of a server on which the launcher is the only client.
class THeldX11Connection {
public:
  ~THeldX11Connection() { Release(); }
  bool Connect() {
    Release();
    FConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(FConnection) == 0)
      return true;
    Release();
    return false;
  }
  void Release() {
    if (FConnection != nullptr)
      xcb_disconnect(FConnection);
    FConnection = nullptr;
  }

private:
  xcb_connection_t* FConnection = nullptr;
};

THeldX11Connection X11Probe;

// A Qt application, made once the display has been probed; the probe lets go
// once Qt holds its own connection.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  auto application = std::make_unique<QApplication>(argc, argv);
  X11Probe.Release();
  return application;
}

bool X11Reachable() { return X11Probe.Connect(); }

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

// Qt's command line: the program's name and the platform to draw on. Qt is
// given no argument of the launcher's, which ignores all but "-options".
char QtName[] = "Launcher";
char QtPlatformOption[] = "-platform";
char QtXcb[] = "xcb";
char QtWayland[] = "wayland";
int QtArgc = 1;
char* QtArgv[] = {QtName, nullptr, nullptr, nullptr};

// Qt ends the process when it finds no platform to draw on, so the display is
// checked first, and the platform that answered is the one Qt is told to use
// (on its command line, so that the game started later inherits nothing).
bool PrepareDisplay() {
  QtArgc = 1;
  if (EnvironmentSet("QT_QPA_PLATFORM"))
    return true;
  char* platform = nullptr;
  if (EnvironmentSet("DISPLAY") && X11Reachable())
    platform = QtXcb;
  else if (EnvironmentSet("WAYLAND_DISPLAY") && WaylandReachable())
    platform = QtWayland;
  if (platform == nullptr)
    return false;
  QtArgv[1] = QtPlatformOption;
  QtArgv[2] = platform;
  QtArgc = 3;
  return true;
}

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
      application = MakeApplication(QtArgc, QtArgv);
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(title),
                    QString::fromLocal8Bit(text), QMessageBox::Ok);
    box.exec();
    return 0;
  } catch (...) {
    return 1;
  }
}

LAUNCHER_EXPORT int LauncherRunOptions(const TOptionsFolders* folders) {
  if (QCoreApplication::instance() == nullptr && !PrepareDisplay()) {
    std::fputs("Cannot show the options: no display is available "
               "(neither DISPLAY nor WAYLAND_DISPLAY names one that can be reached).\n",
               stderr);
    return 1;
  }
  try {
    InitializeGameConsts(TGameFolders{folders->DataPath, folders->CachePath, folders->LevelsPath});
    SetShellErrorBox(&ShowShellErrorBox);
    const std::unique_ptr<QApplication> application = MakeApplication(QtArgc, QtArgv);
    // Window managers find the icon through the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavelune.Launcher"));
    {
      TLaunchOmbrelWindow window;
      window.ShowCentred();
      application->exec();
    } // the dialog's destruction saves the settings
    FinalizeGameConsts();
    return 0;
  } catch (...) {
    std::fprintf(stderr, "%s\n", DescribeException(std::current_exception()).Message.c_str());
    return 1;
  }
}
