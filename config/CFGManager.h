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
  template <class Self, class Visitor> static void ForEachField(Self& self, Visitor&& visit);
};
