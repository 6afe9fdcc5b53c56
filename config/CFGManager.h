#pragma once
// The game's per-user settings file "GameCfg.cfg" in memory. The launcher
// interprets the video, joystick and start-up fields; every other field is
// carried along so that a load followed by a save preserves it.

#include "config/BestPlayerManager.h"
#include "config/ConfigFields.h"
#include "platform/Files.h"

#include <array>
#include <cstdint>
#include <string>

class TCFGManager {
public:
  // Fields in file order; the file is little-endian with no header.
  std::uint16_t ScreenWidth = 0;
  std::uint16_t ScreenHeight = 0;
  std::uint8_t ColourDepth = 0;
  std::uint8_t RefreshFrequency = 0;
  std::uint8_t ResolutionCode = 0;
  std::uint8_t JoystickSensitivity = 0;
  std::uint8_t ExtraByte1 = 0;
  std::uint8_t ExtraByte2 = 0;
  std::uint8_t ExtraByte3 = 0;
  // Non-zero: the launcher shows its options at every start.
  std::uint8_t RunLauncherNextTime = 0;
  TBestPlayerManager BestPlayers;
  std::uint32_t ExtraValue1 = 0;
  std::uint32_t ExtraValue2 = 0;
  std::uint32_t ExtraValue3 = 0;
  std::array<std::uint8_t, 10> ExtraBlock{};
  std::string ExtraText;
  std::uint32_t ExtraValue4 = 0;
  std::uint32_t ExtraValue5 = 0;
  std::uint8_t ExtraByte4 = 0;
  TStringList ExtraList;

  // Replaces every field with the file's content. On a failure the fields
  // read whole keep their new values and the others keep their old ones.
  void LoadFromFile(const std::string& fileName);
  // Writes every field; the previous file stays as it was unless the whole
  // new content reached the disk.
  void SaveToFile(const std::string& fileName) const;
  // The same through another file system than the system's (a test's).
  void LoadFromFile(const std::string& fileName, platform::TFileSystem& files);
  void SaveToFile(const std::string& fileName, platform::TFileSystem& files) const;

private:
  // Every field above, in file order: load and save both follow this list,
  // so a new field is declared above and named here, in its place.
  template <class Self, class Visitor> static void ForEachField(Self& self, Visitor&& visit);
};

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

