/*
 * Turns a settings file into fields and back by walking one field list with a reader or a writer.
 * The overloads without a file system hand the default one to those that do the work. Saving ends
 * with a commit, without which nothing is replaced.
 */
#include "config/CFGManager.h"

// The order of the visits is the file's layout, so moving one changes the format for loading and
// saving alike.
template <class Self, class Visitor>
void TCFGManager::ForEachField(Self& self, Visitor&& visit) {
  visit(self.ScreenWidth);
  visit(self.ScreenHeight);
  visit(self.ColourDepth);
  visit(self.RefreshFrequency);
  visit(self.ResolutionCode);
  visit(self.JoystickSensitivity);
  visit(self.ExtraByte1);
  visit(self.ExtraByte2);
  visit(self.ExtraByte3);
  visit(self.RunLauncherNextTime);
  visit(self.BestPlayers);
  visit(self.ExtraValue1);
  visit(self.ExtraValue2);
  visit(self.ExtraValue3);
  visit(self.ExtraBlock);
  visit(self.ExtraText);
  visit(self.ExtraValue4);
  visit(self.ExtraValue5);
  visit(self.ExtraByte4);
  visit(self.ExtraList);
}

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
  // Reached only when every field was written; an exception before it leaves the old file in
  // place.
  stream.Commit();
}
