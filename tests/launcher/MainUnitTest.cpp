// The dialog's behaviour that needs no window: the resolution table, the
// integer conversion and the standard report's text.

#include "config/Exceptions.h"
#include "launcher/Conversions.h"
#include "launcher/LastResort.h"
#include "launcher/Resolutions.h"

#include <gtest/gtest.h>

namespace {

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
  for (const int index : {-1, 7, 1000}) {
    std::uint16_t w = 1, h = 2;
    std::uint8_t c = 3;
    EXPECT_FALSE(ResolutionFromIndex(index, w, h, c));
    EXPECT_EQ(std::tuple(int{w}, int{h}, int{c}), std::tuple(1, 2, 3));
  }
  for (const int code : {0, 31, 45, 255})
    EXPECT_EQ(IndexFromResolutionCode(static_cast<std::uint8_t>(code)), -1) << code;
}

TEST(StrToInt, ReadsDecimalIntegers) {
  EXPECT_EQ(StrToInt("32"), 32);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("+85"), 85);
  EXPECT_EQ(StrToInt("300"), 300);
}

TEST(StrToInt, RefusesWhatIsNoInteger) {
  for (const std::string text : {"", " 1", "1 ", "x", "1.5", "-", "99999999999"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(StandardReportText, AddsAFullStopAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(StandardReportText("Stream read error"), "Stream read error.");
  EXPECT_EQ(StandardReportText("'' is not a valid integer value"), "'' is not a valid integer value.");
  EXPECT_EQ(StandardReportText("Done."), "Done.");
  EXPECT_EQ(StandardReportText("(see above)"), "(see above)");
  EXPECT_EQ(StandardReportText("Value: '"), "Value: '");
  EXPECT_EQ(StandardReportText(""), "");
}

} // namespace
