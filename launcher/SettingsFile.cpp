/*
 * Joins folder and file name without adding a separator; an empty folder raises EFOpenError.
 */
#include "launcher/SettingsFile.h"

#include "config/Exceptions.h"
#include "game/GameConsts.h"

std::string SettingsFileName(const std::string& dataPath) {
  if (dataPath.empty())
    throw EFOpenError(NoAppDataFolderText);
  return dataPath + std::string(GameConfigFileName);
}
