// The options module's two entry points: everything that shows a window.
// The launcher loads the module only when a window is needed.

#include "launcher/qt/OptionsModule.h"

#include "launcher/DialogHost.h"
#include "launcher/LastResort.h"
#include "launcher/qt/ErrorBox.h"
#include "launcher/qt/LaunchOmbrelWindow.h"
#include "launcher/qt/QtStart.h"

#include <QApplication>

#include <memory>
#include <string>

#define LAUNCHER_EXPORT extern "C" __attribute__((visibility("default")))

LAUNCHER_EXPORT int LauncherShowErrorBox(const char* title, const char* text, int exitCode) {
  try {
    TQtCommandLine commandLine;
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
      constexpr const char* What = "Cannot show the message box";
      // No display for the box: the report it would show is on standard
      // error already.
      if (commandLine.Prepare(What))
        return 1;
      application = StartQt(commandLine, What, exitCode);
    }
    RunErrorBox(nullptr, title, text);
    return 0;
  } catch (...) {
    return 1;
  }
}

LAUNCHER_EXPORT int LauncherRunOptions(const char* settingsFile) {
  constexpr const char* What = ShowOptionsAction;
  TQtCommandLine commandLine;
  if (const platform::TSystemError failure = commandLine.Prepare(What)) {
    WriteErrorLine(failure.Account());
    return 1;
  }
  try {
    const std::unique_ptr<QApplication> application = StartQt(commandLine, What, 1);
    {
      TLaunchOmbrelWindow window(settingsFile);
      window.ShowCentred();
      application->exec();
    } // the dialog's destruction saves the settings
    return 0;
  } catch (...) {
    const TErrorReport error = DescribeException(std::current_exception());
    WriteErrorLine(ErrorLine(error.Message, error));
    return 1;
  }
}
