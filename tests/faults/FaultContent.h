#pragma once
// Settings contents told apart by a seed, large enough that a save takes
// several writes, and checked whole: every field must belong to one seed.

#include "CFGManager.h"

#include <string>

inline TCFGManager FaultContent(int seed) {
  TCFGManager m;
  const auto byte = static_cast<std::uint8_t>(seed);
  m.ScreenWidth = static_cast<std::uint16_t>(1000 + seed);
  m.ColourDepth = m.RefreshFrequency = m.JoystickSensitivity = byte;
  m.ExtraText.assign(static_cast<std::size_t>(40000 + 1000 * seed), static_cast<char>('a' + seed));
  for (int i = 0; i < 500; ++i)
    m.ExtraList.Add("line " + std::to_string(i) + " of content " + std::to_string(seed));
  m.ExtraByte4 = byte;
  return m;
}

// The seed a loaded content was made from, or -1 when it matches none whole.
inline int SeedOf(const TCFGManager& loaded) {
  const int seed = loaded.ScreenWidth - 1000;
  if (seed < 0 || seed > 200)
    return -1;
  const TCFGManager expected = FaultContent(seed);
  const bool same = loaded.ColourDepth == expected.ColourDepth &&
                    loaded.JoystickSensitivity == expected.JoystickSensitivity &&
                    loaded.ExtraText == expected.ExtraText && loaded.ExtraList == expected.ExtraList &&
                    loaded.ExtraByte4 == expected.ExtraByte4;
  return same ? seed : -1;
}
