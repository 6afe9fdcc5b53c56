#include "launcher/ShellRun.h"

#include "game/CommonMethodsLight.h"
#include "platform/Folders.h"
#include "platform/Processes.h"

#include <cstdio>

namespace {
TShellErrorBox ShellErrorBox = nullptr;
}

void SetShellErrorBox(TShellErrorBox box) { ShellErrorBox = box; }

bool ShellRun(const std::string& fileName, const std::string& parameters,
              const std::string& folder) {
  const platform::TSystemError error = platform::StartProgram(fileName, parameters, folder);
  if (!error)
    return true;
  const std::string message = error.Message();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (ShellErrorBox != nullptr)
    ShellErrorBox(fileName, message);
  return false;
}

std::string ExecutableFolder() { return ExtractFilePath(platform::ExecutablePath()); }

bool StartGame() { return ShellRun("Ombrel.exe", "", ExecutableFolder()); }
