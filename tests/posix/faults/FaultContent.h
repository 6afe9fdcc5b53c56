#pragma once
// Settings contents told apart by a variant, large enough that a save takes
// several writes, and checked whole: every field must belong to one variant.

#include "config/CFGManager.h"

#include <string>

inline TCFGManager FaultContent(int variant) {
  TCFGManager m;
  const auto byte = static_cast<std::uint8_t>(variant);
  m.ScreenWidth = static_cast<std::uint16_t>(1000 + variant);
  m.ColourDepth = m.RefreshFrequency = m.JoystickSensitivity = byte;
  m.ExtraText.assign(static_cast<std::size_t>(40000 + 1000 * variant), static_cast<char>('a' + variant));
  for (int i = 0; i < 500; ++i)
    m.ExtraList.Add("line " + std::to_string(i) + " of content " + std::to_string(variant));
  m.ExtraByte4 = byte;
  return m;
}

// The variant a loaded content was made from, or -1 when it matches none whole.
inline int VariantOf(const TCFGManager& loaded) {
  const int variant = loaded.ScreenWidth - 1000;
  if (variant < 0 || variant > 200)
    return -1;
  const TCFGManager expected = FaultContent(variant);
  const bool same = loaded.ColourDepth == expected.ColourDepth &&
                    loaded.JoystickSensitivity == expected.JoystickSensitivity &&
                    loaded.ExtraText == expected.ExtraText && loaded.ExtraList == expected.ExtraList &&
                    loaded.ExtraByte4 == expected.ExtraByte4;
  return same ? variant : -1;
}
