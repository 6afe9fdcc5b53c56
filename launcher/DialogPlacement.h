#pragma once
// Where the options dialog goes on the screen: one rule for both toolkits.

// A rectangle on the screen, in the toolkit's pixels.
struct TScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TScreenPoint {
  int X = 0;
  int Y = 0;

  bool operator==(const TScreenPoint&) const = default;
};

// The top-left corner of a dialog whose frame is width by height, in a
// monitor's work area: centred when it fits; else its title bar inside the
// area, at its top, and its left edge on the monitor, so that it can always
// be moved and its buttons reached by keyboard. Nothing is shrunk.
TScreenPoint DialogPosition(const TScreenRect& area, int width, int height);
