/*
 * Turns an empty ConfigFileName into EFOpenError, so that callers never receive an empty name.
 */
#include "launcher/SettingsFile.h"

#include "config/Exceptions.h"
#include "game/GameConsts.h"

std::string SettingsFileName() {
  std::string name = ConfigFileName();
  if (name.empty())
    throw EFOpenError(NoAppDataFolderText);
  return name;
}
