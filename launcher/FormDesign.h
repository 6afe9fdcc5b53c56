#pragma once
// The options dialog as designed: its window, its thirteen controls with
// their places, texts and settings, and the tab order. Every toolkit's
// binding builds the dialog from this one description, so that they cannot
// differ in what the player sees. Positions are pixels at 96 dots per inch,
// relative to the parent's client area.

#include "launcher/Resolutions.h"

#include <array>
#include <cstddef>
#include <utility>
#include <string_view>

namespace design {

inline constexpr std::string_view FormName = "LaunchOmbrelForm";
inline constexpr std::string_view Caption = "Launch Tavelune!";
inline constexpr int ClientWidth = 267;
inline constexpr int ClientHeight = 273;
inline constexpr std::string_view FontName = "MS Sans Serif";
inline constexpr int FontPoints = 8;

enum class TKind { GroupBox, Label, List, TrackBar, CheckBox, Button };
enum class TParent { Form, GroupBox };

struct TControl {
  std::string_view Name;
  TKind Kind;
  TParent Parent;
  int Left, Top, Width, Height; // a label sized to its text has its text's width
  std::string_view Text;        // caption; empty for lists and the track bar
  bool SizedToText = false;     // a label whose width follows its text
};

// The controls in their declaration order.
inline constexpr std::array<TControl, 13> Controls = {{
    {"CloseButton", TKind::Button, TParent::Form, 184, 240, 75, 25, "Close"},
    {"BuyButton", TKind::Button, TParent::Form, 103, 240, 75, 25, "Buy"},
    {"LaunchButton", TKind::Button, TParent::Form, 8, 240, 75, 25, "Launch!"},
    {"VideoOptionsGroupBox", TKind::GroupBox, TParent::Form, 8, 8, 251, 145, "Video Options"},
    {"ScreenResolutionComboBox", TKind::List, TParent::GroupBox, 8, 30, 235, 21, ""},
    {"ScreenResolutionLabel", TKind::Label, TParent::GroupBox, 8, 16, 90, 13, "Screen Resolution:", true},
    {"ColourDepthComboBox", TKind::List, TParent::GroupBox, 8, 70, 235, 21, ""},
    {"ColourDepthLabel", TKind::Label, TParent::GroupBox, 8, 56, 65, 13, "Colour Depth:", true},
    {"RefreshFrequencyComboBox", TKind::List, TParent::GroupBox, 8, 110, 235, 21, ""},
    {"RefreshFrequencyLabel", TKind::Label, TParent::GroupBox, 8, 96, 93, 13, "Refresh Frequency:", true},
    {"JoysticTrackBar", TKind::TrackBar, TParent::Form, 8, 178, 251, 33, ""},
    {"JoysticLabel", TKind::Label, TParent::Form, 8, 159, 251, 13, "Joystick sensitivity:"},
    {"RunLauncherCheckBox", TKind::CheckBox, TParent::Form, 8, 217, 251, 17, "Run launcher next time"},
}};

// Indices into Controls, for the bindings that hold one control each.
enum TIndex : std::size_t {
  CloseButton, BuyButton, LaunchButton, VideoOptionsGroupBox,
  ScreenResolutionComboBox, ScreenResolutionLabel, ColourDepthComboBox, ColourDepthLabel,
  RefreshFrequencyComboBox, RefreshFrequencyLabel, JoysticTrackBar, JoysticLabel,
  RunLauncherCheckBox,
};

// Tab visits these in turn and wraps round to the first, which has the focus
// when the dialog is first shown.
inline constexpr std::array<TIndex, 8> TabOrder = {
    CloseButton,         BuyButton,           LaunchButton,         ScreenResolutionComboBox,
    ColourDepthComboBox, RefreshFrequencyComboBox, JoysticTrackBar, RunLauncherCheckBox};

// Each label names the control it labels, for the keyboard and screen readers.
inline constexpr std::array<std::pair<TIndex, TIndex>, 4> LabelFor = {{
    {ScreenResolutionLabel, ScreenResolutionComboBox},
    {ColourDepthLabel, ColourDepthComboBox},
    {RefreshFrequencyLabel, RefreshFrequencyComboBox},
    {JoysticLabel, JoysticTrackBar},
}};

// The lists' items and their selection at design time (-1: none). The lists
// accept no typed text.
inline constexpr std::array<std::string_view, 3> ColourDepthItems = {"8", "16", "32"};
inline constexpr std::array<std::string_view, 5> RefreshFrequencyItems = {"60", "70", "72", "75", "85"};
inline constexpr std::string_view ScreenResolutionSelectedText = "1280 X 1024";
// The row of Resolutions with that text: the selection follows the text
// wherever the table puts it, and a text in no row does not compile.
inline constexpr int ScreenResolutionSelected = [] {
  for (std::size_t i = 0; i < Resolutions.size(); ++i)
    if (Resolutions[i].Text == ScreenResolutionSelectedText)
      return static_cast<int>(i);
  throw "the selected resolution is not in the table";
}();
inline constexpr int ColourDepthSelected = -1;
inline constexpr int RefreshFrequencySelected = -1;
inline constexpr int ListItemHeight = 13;

inline constexpr int JoysticMinimum = 1;
inline constexpr int JoysticMaximum = 9;
inline constexpr int JoysticPosition = 9;
inline constexpr bool RunLauncherChecked = false;

} // namespace design
