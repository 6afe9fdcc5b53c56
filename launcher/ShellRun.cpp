#include "ShellRun.h"

#include "CommonMethodsLight.h"
#include "FileStreams.h"
#include "Folders.h"
#include "Processes.h"

#include <cstdio>

namespace {
TShellErrorBox ShellErrorBox = nullptr;
}

void SetShellErrorBox(TShellErrorBox box) { ShellErrorBox = box; }

bool ShellRun(const std::string& fileName, const std::string& parameters,
              const std::string& folder) {
  const platform::TStartResult result = platform::StartProgram(fileName, parameters, folder);
  if (result.Code == 0)
    return true;
  const std::string message =
      result.FolderFailed ? FileErrorMessage("Cannot open folder", folder, result.Code)
                          : FileErrorMessage("Cannot start", folder + fileName, result.Code);
  std::fprintf(stderr, "%s\n", message.c_str());
  if (ShellErrorBox != nullptr)
    ShellErrorBox(fileName, message);
  return false;
}

std::string ExecutableFolder() { return ExtractFilePath(platform::ExecutablePath()); }

bool StartGame() { return ShellRun("Ombrel.exe", "", ExecutableFolder()); }
