// Where the dialog goes in a monitor's work area, on small screens and at
// high scales, where it fits and where it does not.

#include "launcher/DialogPlacement.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
  const char* name;
  TScreenRect area;
  int width, height; // the dialog's frame
  TScreenPoint expected;
};

class DialogPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(DialogPlacement, CentresWhatFitsAndKeepsTheTitleBarOnTheScreen) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(DialogPosition(c.area, c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogPlacement,
    testing::Values(
        // The design at 100 % on 1024 x 768, and at 200 % on 4K.
        PlacementCase{"FitsAndIsCentred", {0, 0, 1024, 768}, 273, 302, {375, 233}},
        PlacementCase{"FitsOn4KAt200Percent", {0, 0, 3840, 2160}, 540, 589, {1650, 785}},
        // A secondary monitor's or a panel's offset is the area's own.
        PlacementCase{"CentredInAnAreaThatDoesNotStartAtZero", {1920, 40, 1280, 984}, 540, 589, {2290, 237}},
        // 640 x 480 at 200 %: taller than the area, so its top is the area's.
        PlacementCase{"TallerThanTheAreaTopsAtItsTop", {0, 0, 640, 480}, 540, 589, {50, 0}},
        // 800 x 600 at 200 % with an 80-pixel panel at the bottom.
        PlacementCase{"TallerThanTheAreaAboveAPanel", {0, 0, 800, 520}, 540, 589, {130, 0}},
        PlacementCase{"TallerThanAnAreaBelowAPanel", {0, 30, 800, 570}, 540, 589, {130, 30}},
        // Wider than the area: the left edge stays on the monitor.
        PlacementCase{"WiderThanTheAreaKeepsItsLeftEdge", {100, 0, 400, 768}, 540, 589, {100, 89}},
        PlacementCase{"LargerBothWays", {0, 0, 320, 240}, 540, 589, {0, 0}}),
    test::CaseName());

} // namespace
