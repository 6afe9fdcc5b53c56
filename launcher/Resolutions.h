#pragma once
// The screen resolutions the options dialog offers, in list order, with the
// code the game stores for each.

#include <array>
#include <cstdint>
#include <string_view>

struct TResolution {
  std::string_view Text;
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint8_t Code;
};

// The codes do not rise with the list order: 1280 X 720 (44) follows 1152 X 864 (53).
inline constexpr std::array<TResolution, 7> Resolutions = {{
    {"640 X 480", 640, 480, 30},
    {"800 X 600", 800, 600, 35},
    {"1024 X 768", 1024, 768, 47},
    {"1152 X 864", 1152, 864, 53},
    {"1280 X 720", 1280, 720, 44},
    {"1280 X 960", 1280, 960, 59},
    {"1280 X 1024", 1280, 1024, 63},
}};

// For an index of the table, stores its row and returns true; for any other
// index (-1: nothing selected) stores nothing and returns false.
bool ResolutionFromIndex(int index, std::uint16_t& width, std::uint16_t& height,
                         std::uint8_t& code);

// The index of the row with this code, or -1.
int IndexFromResolutionCode(std::uint8_t code);
