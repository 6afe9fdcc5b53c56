/*
 * Loads and saves the settings by passing one shared field walk a reader or a writer over a file
 * stream.
 */
#include "config/CFGManager.h"

void TCFGManager::LoadFromFile(const std::string& fileName) {
  LoadFromFile(fileName, platform::TFileSystem::Default());
}

void TCFGManager::SaveToFile(const std::string& fileName) const {
  SaveToFile(fileName, platform::TFileSystem::Default());
}

void TCFGManager::LoadFromFile(const std::string& fileName, platform::TFileSystem& files) {
  TReadStream stream(fileName, files);
  ForEachField(*this, TFieldReader{stream});
}

void TCFGManager::SaveToFile(const std::string& fileName, platform::TFileSystem& files) const {
  TWriteStream stream(fileName, files);
  ForEachField(*this, TFieldWriter{stream});
  // An exception during the walk skips this, so the old file stays.
  stream.Commit();
}
