/*
 * Maps list rows to stored codes and back through the one table: index 4 gives 1280, 720 and 44,
 * and code 44 gives 4. Should two rows share a code, the first would win.
 */
#include "launcher/Resolutions.h"

bool ResolutionFromIndex(int index, std::uint16_t& width, std::uint16_t& height,
                         std::uint8_t& code) {
  if (index < 0 || index >= static_cast<int>(Resolutions.size()))
    return false;
  const TResolution& row = Resolutions[static_cast<std::size_t>(index)];
  width = row.Width;
  height = row.Height;
  code = row.Code;
  return true;
}

int IndexFromResolutionCode(std::uint8_t code) {
  for (std::size_t i = 0; i < Resolutions.size(); ++i)
    if (Resolutions[i].Code == code)
      return static_cast<int>(i);
  return -1;
}
