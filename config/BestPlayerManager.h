#pragma once
// The best-player block in the middle of the settings file. The launcher does
// not interpret it; it is read and written back unchanged.

#include "config/ConfigFields.h"

#include <array>
#include <cstdint>

class TBestPlayerManager {
public:
  TStringList ListA;
  TStringList ListB;
  std::uint8_t HeaderValue = 10;
  // The three bytes after HeaderValue in the block's 4-byte header slot.
  std::array<std::uint8_t, 3> HeaderPadding{};

  // The header slot, then ListA, then ListB, at the stream's position.
  void LoadFromStream(TReadStream& stream);
  void SaveToStream(TWriteStream& stream) const;

private:
  template <class Self, class Visitor> static void ForEachField(Self& self, Visitor&& visit);
};
