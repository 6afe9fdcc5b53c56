#pragma once
// The window icon at the sizes the module's windows offer, as pixels made
// at build time (icon_pixels): what taskbars and Alt-Tab draw. Every size is
// sent to the X server as a window is mapped, so larger ones would slow its
// showing.

#include <array>
#include <cstdint>

struct TIconPixels {
  int Size;                    // pixels square
  const std::uint32_t* Pixels; // Size * Size, row by row, 0xAARRGGBB
};

extern const std::array<TIconPixels, LAUNCHER_WINDOW_ICON_COUNT> WindowIconPixels;
