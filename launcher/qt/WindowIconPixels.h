#pragma once
// The window icon at the sizes the module's windows offer, made at build
// time (icon_pixels) as the X11 property _NET_WM_ICON holds it: for each
// size its width and height, then its pixels row by row as 0xAARRGGBB. It is
// what taskbars and Alt-Tab draw. Every size is sent to the X server as a
// window is shown, so larger ones would slow its showing.

#include <cstddef>
#include <cstdint>

extern const std::uint32_t WindowIconProperty[];
extern const std::size_t WindowIconPropertyLength; // in 32-bit values
