// The resolution table that the dialog's first list and the settings file's
// resolution code share.

#include "launcher/Resolutions.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Each row is checked in both directions. Index 2 must give 1024, 768 and code 47, and code 47
// must lead back to index 2.
TEST(Resolutions, IndexAndCodeFindEachOther) {
  const std::vector<std::tuple<int, int, int, int>> rows = {
      {0, 640, 480, 30},   {1, 800, 600, 35},   {2, 1024, 768, 47},  {3, 1152, 864, 53},
      {4, 1280, 720, 44},  {5, 1280, 960, 59},  {6, 1280, 1024, 63}};
  for (const auto& [index, width, height, code] : rows) {
    std::uint16_t w = 0, h = 0;
    std::uint8_t c = 0;
    EXPECT_TRUE(ResolutionFromIndex(index, w, h, c));
    EXPECT_EQ(std::tuple(int{w}, int{h}, int{c}), std::tuple(width, height, code)) << index;
    EXPECT_EQ(IndexFromResolutionCode(static_cast<std::uint8_t>(code)), index);
  }
}

TEST(Resolutions, OutsideTheTableNothingIsStored) {
  // Indexes run from 0 to 6, so -1 and 7 are the nearest values outside on either side.
  for (const int index : {-1, 7, 1000}) {
    std::uint16_t w = 1, h = 2;
    std::uint8_t c = 3;
    EXPECT_FALSE(ResolutionFromIndex(index, w, h, c));
    // The outputs start as 1, 2 and 3, so a refused index that still wrote to one would show here.
    EXPECT_EQ(std::tuple(int{w}, int{h}, int{c}), std::tuple(1, 2, 3));
  }
  // 31 and 45 sit one above the valid codes 30 and 44: a code must match exactly, not roughly.
  for (const int code : {0, 31, 45, 255})
    EXPECT_EQ(IndexFromResolutionCode(static_cast<std::uint8_t>(code)), -1) << code;
}

} // namespace
