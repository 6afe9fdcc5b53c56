#pragma once
// Starting Qt for the launcher's windows.

#include "platform/Errors.h"

#include <memory>
#include <string>

class QApplication;

// Qt's command line: the program's name and the platform to draw on. Qt is
// given no argument of the launcher's, which ignores all but "-options";
// the platform goes on the command line rather than into the environment,
// so that the game started later inherits nothing of it. Qt keeps using the
// arguments: the command line outlives the application made from it.
class TQtCommandLine {
public:
  // Chooses the platform; when there is none, the failure of what
  // ("Cannot show the options") with the reason.
  platform::TSystemError Prepare(const std::string& what);
  int& Argc() { return FArgc; }
  char** Argv() { return FArgv; }

private:
  char FName[9] = "Launcher";
  char FPlatformOption[10] = "-platform";
  std::string FPlatform;
  int FArgc = 1;
  char* FArgv[4] = {FName, nullptr, nullptr, nullptr};
};

// Makes the application, named, its windows with their class and icon. Qt
// ends the process when the window system it is told to use cannot be
// started after all (a plugin missing, a library it needs missing): while
// the application is made, its messages are held, and such a failure ends
// the process with exitCode and one line "<what>: the window system cannot
// be started (<reason>)."
std::unique_ptr<QApplication> StartQt(TQtCommandLine& commandLine, const std::string& what, int exitCode);
