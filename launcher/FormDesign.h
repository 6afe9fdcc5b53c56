#pragma once
// The options dialog as designed: its window and its thirteen controls, each
// with its kind, parent, place, tab stop, text and settings. Every toolkit's
// binding builds the dialog from this one description, so that they cannot
// differ in what the player sees. Positions are pixels at 96 dots per inch,
// relative to the parent's client area.

#include "launcher/Resolutions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace design {

inline constexpr std::string_view FormName = "LaunchOmbrelForm";
inline constexpr std::string_view Caption = "Launch Tavelune!";
inline constexpr int ClientWidth = 267;
inline constexpr int ClientHeight = 273;
inline constexpr std::string_view FontName = "MS Sans Serif";
inline constexpr int FontPoints = 8;

enum class TKind { GroupBox, Label, List, TrackBar, CheckBox, Button };
enum class TParent { Form, GroupBox };

// A list's items and its selection at design time (-1: none). The lists
// accept no typed text.
struct TItems {
  std::span<const std::string_view> Texts;
  int Selected = -1;
};

// A track bar's range, its position at design time and the step of Page Up
// and Page Down (the arrow keys step by one).
struct TRange {
  int Minimum = 0, Maximum = 0, Position = 0, PageStep = 0;
};

// One control: what it is, where it is, what it says and what it holds.
struct TControl {
  std::string_view Name;
  TKind Kind;
  TParent Parent;
  int Left, Top, Width, Height; // a label sized to its text has its text's width
  std::string_view Text;        // caption; empty for lists and the track bar
  int TabStop = 0;              // its place in the tab order, from 1; 0: not a stop
  bool SizedToText = false;     // a label whose width follows its text
  TItems Items = {};            // a list's
  TRange Range = {};            // a track bar's
  bool Checked = false;         // a check box's state at design time
};

inline constexpr std::array<std::string_view, 3> ColourDepthItems = {"8", "16", "32"};
inline constexpr std::array<std::string_view, 5> RefreshFrequencyItems = {"60", "70", "72", "75", "85"};
inline constexpr std::array<std::string_view, Resolutions.size()> ScreenResolutionItems = [] {
  std::array<std::string_view, Resolutions.size()> texts;
  for (std::size_t i = 0; i < Resolutions.size(); ++i)
    texts[i] = Resolutions[i].Text;
  return texts;
}();
inline constexpr std::string_view ScreenResolutionSelectedText = "1280 X 1024";
// The row of Resolutions with that text: the selection follows the text
// wherever the table puts it, and a text in no row does not compile.
inline constexpr int ScreenResolutionSelected = [] {
  for (std::size_t i = 0; i < Resolutions.size(); ++i)
    if (Resolutions[i].Text == ScreenResolutionSelectedText)
      return static_cast<int>(i);
  throw "the selected resolution is not in the table";
}();

// The controls in their declaration order. Tab visits the stops in turn and
// wraps round to the first, which has the focus when the dialog is first
// shown.
inline constexpr std::array<TControl, 13> Controls = {{
    {"CloseButton", TKind::Button, TParent::Form, 184, 240, 75, 25, "Close", 1},
    {"BuyButton", TKind::Button, TParent::Form, 103, 240, 75, 25, "Buy", 2},
    {"LaunchButton", TKind::Button, TParent::Form, 8, 240, 75, 25, "Launch!", 3},
    {"VideoOptionsGroupBox", TKind::GroupBox, TParent::Form, 8, 8, 251, 145, "Video Options"},
    {"ScreenResolutionComboBox", TKind::List, TParent::GroupBox, 8, 30, 235, 21, "", 4, false,
     {ScreenResolutionItems, ScreenResolutionSelected}},
    {"ScreenResolutionLabel", TKind::Label, TParent::GroupBox, 8, 16, 90, 13, "Screen Resolution:", 0, true},
    {"ColourDepthComboBox", TKind::List, TParent::GroupBox, 8, 70, 235, 21, "", 5, false, {ColourDepthItems}},
    {"ColourDepthLabel", TKind::Label, TParent::GroupBox, 8, 56, 65, 13, "Colour Depth:", 0, true},
    {"RefreshFrequencyComboBox", TKind::List, TParent::GroupBox, 8, 110, 235, 21, "", 6, false,
     {RefreshFrequencyItems}},
    {"RefreshFrequencyLabel", TKind::Label, TParent::GroupBox, 8, 96, 93, 13, "Refresh Frequency:", 0, true},
    {"JoysticTrackBar", TKind::TrackBar, TParent::Form, 8, 178, 251, 33, "", 7, false, {}, {1, 9, 9, 2}},
    {"JoysticLabel", TKind::Label, TParent::Form, 8, 159, 251, 13, "Joystick sensitivity:"},
    {"RunLauncherCheckBox", TKind::CheckBox, TParent::Form, 8, 217, 251, 17, "Run launcher next time", 8},
}};

// Indices into Controls, for the bindings that hold one control each.
enum TIndex : std::size_t {
  CloseButton, BuyButton, LaunchButton, VideoOptionsGroupBox,
  ScreenResolutionComboBox, ScreenResolutionLabel, ColourDepthComboBox, ColourDepthLabel,
  RefreshFrequencyComboBox, RefreshFrequencyLabel, JoysticTrackBar, JoysticLabel,
  RunLauncherCheckBox,
};

// The tab stops in the order Tab visits them, from the rows; stops that are
// not 1 to their count, each once, do not compile.
inline constexpr auto TabOrder = [] {
  constexpr std::size_t stops =
      static_cast<std::size_t>(std::count_if(Controls.begin(), Controls.end(),
                                             [](const TControl& row) { return row.TabStop > 0; }));
  std::array<TIndex, stops> order{};
  std::array<bool, stops> taken{};
  for (std::size_t i = 0; i < Controls.size(); ++i) {
    if (Controls[i].TabStop <= 0)
      continue;
    const auto stop = static_cast<std::size_t>(Controls[i].TabStop - 1);
    if (stop >= stops || taken[stop])
      throw "a tab stop is out of range or taken twice";
    taken[stop] = true;
    order[stop] = static_cast<TIndex>(i);
  }
  return order;
}();

// Each label names the control it labels, for the keyboard and screen readers.
inline constexpr std::array<std::pair<TIndex, TIndex>, 4> LabelFor = {{
    {ScreenResolutionLabel, ScreenResolutionComboBox},
    {ColourDepthLabel, ColourDepthComboBox},
    {RefreshFrequencyLabel, RefreshFrequencyComboBox},
    {JoysticLabel, JoysticTrackBar},
}};

// The height of an item in a list's opened part.
inline constexpr int ListItemHeight = 13;

} // namespace design
