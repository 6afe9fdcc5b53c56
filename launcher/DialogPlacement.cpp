/*
 * Centres the frame, then holds its corner to the area's top left: a frame 1000 wide in an area
 * 800 wide at 0 centres at -100 and is moved to 0.
 */
#include "launcher/DialogPlacement.h"

#include <algorithm>

TScreenPoint DialogPosition(const TScreenRect& area, int width, int height) {
  const int centredX = area.Left + (area.Width - width) / 2;
  const int centredY = area.Top + (area.Height - height) / 2;
  return {std::max(area.Left, std::min(centredX, area.Left + area.Width - width)), std::max(area.Top, centredY)};
}
