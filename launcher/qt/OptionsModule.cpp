// The options module: everything that shows a window. The launcher loads it
// only when a window is needed.

#include "launcher/qt/OptionsModule.h"

#include "game/GameConsts.h"
#include "launcher/qt/LaunchOmbrelWindow.h"
#include "launcher/LastResort.h"
#include "launcher/ShellRun.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

#define LAUNCHER_EXPORT extern "C" __attribute__((visibility("default")))

LAUNCHER_EXPORT int LauncherShowErrorBox(const char* title, const char* text, int exitCode);

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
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

// Whether Qt could draw through X11 now; else why not.
bool X11Available(std::string& why) {
  const std::string display = Environment("DISPLAY");
  if (display.empty()) {
    why = "DISPLAY is not set";
    return false;
  }
  if (X11Probe.Connect())
    return true;
  why = "the X display \"" + display + "\" cannot be reached";
  return false;
}

// Whether Qt could draw through Wayland now; else why not.
bool WaylandAvailable(std::string& why) {
  const std::string name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) {
    why = "WAYLAND_DISPLAY is not set";
    return false;
  }
  const std::string path = name.starts_with('/') ? name : Environment("XDG_RUNTIME_DIR") + "/" + name;
  sockaddr_un address{};
  bool reachable = false;
  if (path.size() < sizeof address.sun_path) {
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    reachable = handle >= 0 && ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (handle >= 0)
      ::close(handle);
  }
  if (!reachable) {
    why = "the Wayland display \"" + name + "\" cannot be reached";
    return false;
  }
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
  if (QFile::exists(plugin))
    return true;
  why = "the Wayland display \"" + name +
        "\" answers, but Qt's Wayland platform plugin is not installed (package qt6-wayland)";
  return false;
}

// The platform Qt is told to draw on (its -platform argument), or empty with
// why set when there is none. A platform named in QT_QPA_PLATFORM (a list
// separated by ';', each name perhaps followed by ':' and options) is taken
// as the user's choice and checked as far as the launcher can: Qt would end
// the process on one it cannot reach. Otherwise Wayland is preferred where it
// answers, then X11.
std::string ChoosePlatform(std::string& why) {
  const std::string named = Environment("QT_QPA_PLATFORM");
  std::string reasons;
  const auto refuse = [&reasons](const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
  };
  if (named.empty()) {
    std::string reason;
    if (WaylandAvailable(reason))
      return "wayland";
    refuse(reason);
    if (X11Available(reason))
      return "xcb";
    refuse(reason);
    why = "no display is available (" + reasons + ")";
    return {};
  }
  for (std::size_t start = 0; start <= named.size();) {
    const std::size_t end = std::min(named.find(';', start), named.size());
    const std::string entry = named.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    start = end + 1;
    std::string reason;
    if (name.empty())
      continue;
    if (name == "xcb") {
      if (X11Available(reason))
        return entry;
    } else if (name.starts_with("wayland")) {
      if (WaylandAvailable(reason))
        return entry;
    } else if (name == "offscreen" || name == "minimal") {
      // Nobody could see the window, nor ever close it.
      reason = "\"" + name + "\" shows nothing on a screen";
    } else {
      return entry; // the toolkit's own to start; see TQtStart
    }
    refuse(reason);
  }
  why = "no display is available (QT_QPA_PLATFORM is \"" + named + "\": " + reasons + ")";
  return {};
}

// Who the windows belong to, as the desktop sees it. The desktop entry's
// name is the X11 window class and the Wayland application id, so that a
// taskbar or Alt-Tab shows Tavelune's entry and icon; a screen reader says
// "Tavelune". (The class is set on each window: Qt would take it from the
// application's name, which is the one to be spoken.)
constexpr const char* DesktopEntryName = "org.tavelune.Launcher";
// What taskbars and Alt-Tab draw; every size is decoded and sent to the X
// server as the window is mapped, so larger ones would slow its showing.
constexpr int WindowIconSizes[] = {16, 32, 48, 64};

class TWindowIdentity : public QObject {
public:
  static void Claim(QApplication& application) {
    QCoreApplication::setApplicationName(QStringLiteral("Tavelune"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
    QIcon icon;
    for (const int size : WindowIconSizes)
      icon.addFile(QStringLiteral(":/icons/%1x%1/org.tavelune.Launcher.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>())
      application.installEventFilter(new TWindowIdentity(x11->connection(), &application));
  }

protected:
  // A top-level window has just been made: its class is set before it is
  // first shown, when window managers read it.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::WinIdChange)
      if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->isWindow())
        if (const WId window = widget->internalWinId()) {
          // WM_CLASS: the instance name and the class name, each ending in a zero byte.
          const std::string name = DesktopEntryName;
          const std::string value = name + '\0' + name + '\0';
          xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                              XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                              value.data());
        }
    return false;
  }

private:
  TWindowIdentity(xcb_connection_t* connection, QObject* parent) : QObject(parent), FConnection(connection) {}
  xcb_connection_t* FConnection;
};

// Qt ends the process when the window system it is told to use cannot be
// started after all (a plugin missing, a library it needs missing). While
// the application is made, its messages are held, and such a failure ends
// the process with the launcher's own exit code and one line saying why.
class TQtStart {
public:
  static std::unique_ptr<QApplication> Application(int& argc, char** argv, std::string what, int exitCode) {
    FWhat = std::move(what);
    FExitCode = exitCode;
    FHeld.clear();
    FPrevious = qInstallMessageHandler(&Hold);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(FPrevious);
    TWindowIdentity::Claim(*application);
    X11Probe.Release(); // Qt holds its own connection now
    for (const auto& [type, message] : FHeld)
      FPrevious(type, QMessageLogContext(), message);
    FHeld.clear();
    return application;
  }

private:
  static void Hold(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
      FHeld.emplace_back(type, message);
      return;
    }
    // The first message is the specific one; the fatal one is general.
    const QString reason = (FHeld.empty() ? message : FHeld.front().second).section('\n', 0, 0);
    std::fprintf(stderr, "%s: the window system cannot be started (%s).\n", FWhat.c_str(),
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(FExitCode);
  }

  static inline std::string FWhat;
  static inline int FExitCode = 1;
  static inline QtMessageHandler FPrevious = nullptr;
  static inline std::vector<std::pair<QtMsgType, QString>> FHeld;
};

// Qt's command line: the program's name and the platform to draw on. Qt is
// given no argument of the launcher's, which ignores all but "-options".
char QtName[] = "Launcher";
char QtPlatformOption[] = "-platform";
std::string QtPlatform;
int QtArgc = 1;
char* QtArgv[] = {QtName, nullptr, nullptr, nullptr};

// Chooses the platform before Qt starts (on Qt's command line, so that the
// game started later inherits nothing of it); false with why set when there
// is none.
bool PrepareDisplay(std::string& why) {
  QtPlatform = ChoosePlatform(why);
  if (QtPlatform.empty())
    return false;
  QtArgv[1] = QtPlatformOption;
  QtArgv[2] = QtPlatform.data();
  QtArgc = 3;
  return true;
}

// Within the dialog Qt has started already: no exit code is needed.
void ShowShellErrorBox(const std::string& title, const std::string& text) {
  LauncherShowErrorBox(title.c_str(), text.c_str(), 0);
}

} // namespace

LAUNCHER_EXPORT int LauncherShowErrorBox(const char* title, const char* text, int exitCode) {
  try {
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
      std::string why;
      if (!PrepareDisplay(why))
        return 1; // the report is on standard error already
      application = TQtStart::Application(QtArgc, QtArgv, "Cannot show the message box", exitCode);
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
  constexpr const char* What = "Cannot show the options";
  if (std::string why; QCoreApplication::instance() == nullptr && !PrepareDisplay(why)) {
    std::fprintf(stderr, "%s: %s.\n", What, why.c_str());
    return 1;
  }
  try {
    InitializeGameConsts(TGameFolders{folders->DataPath, folders->CachePath, folders->LevelsPath});
    SetShellErrorBox(&ShowShellErrorBox);
    const std::unique_ptr<QApplication> application = TQtStart::Application(QtArgc, QtArgv, What, 1);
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
