#include "launcher/qt/QtStart.h"

#include "launcher/LastResort.h"
#include "launcher/qt/DisplayProbe.h"
#include "launcher/qt/WindowIdentity.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Qt's messages while the application is made; Qt calls the handler with
// no context of ours, so what it needs is held here for that while.
struct THeldMessages {
  std::string What;
  int ExitCode = 1;
  QtMessageHandler Previous = nullptr;
  std::vector<std::pair<QtMsgType, QString>> Messages;
};

THeldMessages Held;

void Hold(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    Held.Messages.emplace_back(type, message);
    return;
  }
  // The first message is the specific one; the fatal one is general.
  const QString reason = (Held.Messages.empty() ? message : Held.Messages.front().second).section('\n', 0, 0);
  WriteErrorLine(platform::TSystemError(Held.What, "the window system cannot be started (" +
                                                       reason.toLocal8Bit().toStdString() + ")")
                     .Account());
  std::_Exit(Held.ExitCode);
}

} // namespace

platform::TSystemError TQtCommandLine::Prepare(const std::string& what) {
  std::string why;
  FPlatform = ChoosePlatform(why);
  if (FPlatform.empty())
    return platform::TSystemError(what, why);
  FArgv[1] = FPlatformOption;
  FArgv[2] = FPlatform.data();
  FArgc = 3;
  return {};
}

std::unique_ptr<QApplication> StartQt(TQtCommandLine& commandLine, const std::string& what, int exitCode) {
  Held = {what, exitCode, nullptr, {}};
  Held.Previous = qInstallMessageHandler(&Hold);
  auto application = std::make_unique<QApplication>(commandLine.Argc(), commandLine.Argv());
  qInstallMessageHandler(Held.Previous);
  ClaimWindowIdentity(*application);
  // Qt holds its own connection now. The probe's is let go once the event
  // loop runs, when the first window has gone to the server: ending it is
  // no part of showing that window.
  QTimer::singleShot(0, application.get(), &ReleaseX11Probe);
  for (const auto& [type, message] : Held.Messages)
    Held.Previous(type, QMessageLogContext(), message);
  Held.Messages.clear();
  return application;
}
