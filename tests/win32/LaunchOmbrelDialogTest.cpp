// The Win32 dialog driven in-process, where Wine cannot show it from outside:
// moved to a monitor with another scale, it lays itself out anew, also where
// Windows is too old for user32's DPI functions. (Wine has one DPI for all
// windows and never sends WM_DPICHANGED or WM_GETDPISCALEDSIZE, and it does
// not carry the message's rectangle to another process: the messages are
// sent here as Windows sends them.) Needs an X display: the window tests run
// this program on theirs.

#include "game/GameConsts.h"
#include "launcher/FormDesign.h"
#include "launcher/win32/DialogFont.h"
#include "launcher/win32/LaunchOmbrelDialog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

namespace {

int Scale(int pixels, int dpi) { return ::MulDiv(pixels, dpi, 96); }

// How the test tells the dialog of a new scale, as Windows does under each
// per-monitor DPI awareness.
enum class TAwareness {
  V1, // WM_DPICHANGED with the window's rectangle scaled, frame and all
  V2, // WM_GETDPISCALEDSIZE first, then WM_DPICHANGED with the size answered
};

struct ScaleCase {
  const char* name;
  int dpi;
  TAwareness awareness;
  TLaunchOmbrelDialog::TDpiSupport support;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

// The moves and resizes of one window's frame, as its window procedure is
// told of them.
class TFrameMoves {
public:
  explicit TFrameMoves(HWND window) {
    Window = window;
    Count = 0;
    FHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &Watch, nullptr, ::GetCurrentThreadId());
  }
  ~TFrameMoves() { ::UnhookWindowsHookEx(FHook); }
  TFrameMoves(const TFrameMoves&) = delete;
  TFrameMoves& operator=(const TFrameMoves&) = delete;
  int Moves() const { return Count; }

private:
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == Window && message->message == WM_WINDOWPOSCHANGED) {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(message->lParam);
      if ((position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ++Count;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND Window = nullptr;
  static inline int Count = 0;
  HHOOK FHook = nullptr;
};

class Win32DialogScale : public testing::TestWithParam<ScaleCase> {
protected:
  test::TTempFolder folder;

  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
  }
  void SetUp() override {
    test::WriteBytes(folder.File("GameCfg.cfg"), test::SettingsFile({1280, 720, 32, 60, 44, 0, 0}));
  }
};

// The dialog is shown at the system's scale (96 dpi in the tests' Wine) and
// then told that its monitor has another. Its frame moves once, to where
// Windows suggests, and the client area, every control, the font and the
// icons are the design's at the new scale. Under v1 the suggested size is
// the old one times the ratio of the scales, frame included, which Windows
// does not draw larger; under v2 it is the dialog's own answer, whose frame
// Windows draws at the new scale. Wine keeps every frame as it is, so under
// v2 the client area is checked only as the answer minus the frame Windows'
// functions give for that scale.
TEST_P(Win32DialogScale, IsLaidOutAnewAndMovedOnce) {
  const ScaleCase& c = GetParam();
  TLaunchOmbrelDialog dialog(folder.File("GameCfg.cfg"), c.support);
  ASSERT_TRUE(dialog.Created()) << "no window: is there a display?";
  dialog.ShowCentred();
  const HWND window = dialog.Window();
  RECT before{};
  ::GetWindowRect(window, &before);
  RECT beforeClient{};
  ::GetClientRect(window, &beforeClient);
  // Laid out at first by the fallbacks too: the design's client area.
  EXPECT_EQ(beforeClient.right, Scale(design::ClientWidth, 96));
  EXPECT_EQ(beforeClient.bottom, Scale(design::ClientHeight, 96));

  const TFrameMoves moves(window);
  RECT suggested{40, 30, 40 + Scale(before.right - before.left, c.dpi), 30 + Scale(before.bottom - before.top, c.dpi)};
  bool answered = false;
  SIZE answer{};
  if (c.awareness == TAwareness::V2) {
    answered = ::SendMessageW(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, static_cast<WPARAM>(c.dpi),
                              reinterpret_cast<LPARAM>(&answer)) != FALSE;
    // Only where Windows can give the frame at a scale is there an answer;
    // without one, Windows suggests as under v1.
    ASSERT_EQ(answered, c.support == TLaunchOmbrelDialog::TDpiSupport::AsFound);
  }
  if (answered) {
    RECT expected{0, 0, Scale(design::ClientWidth, c.dpi), Scale(design::ClientHeight, c.dpi)};
    // Newer than the headers: looked up, as the dialog looks it up.
    using TAdjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjust = reinterpret_cast<TAdjust>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    ASSERT_NE(adjust, nullptr);
    adjust(&expected, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
           static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)), static_cast<UINT>(c.dpi));
    EXPECT_EQ(answer.cx, expected.right - expected.left);
    EXPECT_EQ(answer.cy, expected.bottom - expected.top);
    suggested.right = suggested.left + answer.cx;
    suggested.bottom = suggested.top + answer.cy;
  }
  ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(moves.Moves(), 1);

  RECT frame{};
  ::GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, suggested.left);
  EXPECT_EQ(frame.top, suggested.top);
  RECT client{};
  ::GetClientRect(window, &client);
  if (answered) {
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);
  } else {
    EXPECT_EQ(client.right, Scale(design::ClientWidth, c.dpi));
    EXPECT_EQ(client.bottom, Scale(design::ClientHeight, c.dpi));
  }

  const design::TControl& group = design::Controls[design::VideoOptionsGroupBox];
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    const design::TControl& row = design::Controls[i];
    SCOPED_TRACE(std::string(row.Name));
    const HWND control = ::GetDlgItem(window, 100 + static_cast<int>(i));
    ASSERT_NE(control, nullptr);
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    const bool inGroup = row.Parent == design::TParent::GroupBox;
    EXPECT_NEAR(place.left, Scale(row.Left + (inGroup ? group.Left : 0), c.dpi), 1);
    EXPECT_NEAR(place.top, Scale(row.Top + (inGroup ? group.Top : 0), c.dpi), 1);
    EXPECT_NEAR(place.bottom - place.top, Scale(row.Height, c.dpi), 1);
    if (!row.SizedToText) {
      EXPECT_NEAR(place.right - place.left, Scale(row.Width, c.dpi), 1);
    }
  }

  // Each list's opened part is laid out at the scale too: its items, at
  // their height at the scale (which Wine may round down), fit in it as at
  // 96 dpi, all or eight. (The rectangle is the opened part's alone.)
  for (const design::TIndex index :
       {design::ScreenResolutionComboBox, design::ColourDepthComboBox, design::RefreshFrequencyComboBox}) {
    SCOPED_TRACE(std::string(design::Controls[index].Name));
    const HWND list = ::GetDlgItem(window, 100 + static_cast<int>(index));
    RECT opened{};
    ::SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&opened));
    const auto itemHeight = static_cast<int>(::SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
    const auto items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    EXPECT_NEAR(itemHeight, Scale(design::ListItemHeight, c.dpi), 1);
    ASSERT_GT(itemHeight, 0);
    const int border = 2;
    EXPECT_GE((opened.bottom - opened.top - border) / itemHeight, std::min(items, 8))
        << items << " items of " << itemHeight << " pixels in " << (opened.bottom - opened.top);
  }

  // The font is the one the dialog makes for that scale.
  const HDC screen = ::GetDC(nullptr);
  TEXTMETRICW used{};
  TEXTMETRICW expected{};
  const HFONT reference = dialog_font::Create(static_cast<UINT>(c.dpi));
  const HGDIOBJ previous = ::SelectObject(screen, reinterpret_cast<HFONT>(::SendMessageW(
                                                      ::GetDlgItem(window, 100), WM_GETFONT, 0, 0)));
  ::GetTextMetricsW(screen, &used);
  ::SelectObject(screen, reference);
  ::GetTextMetricsW(screen, &expected);
  ::SelectObject(screen, previous);
  ::DeleteObject(reference);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(used.tmHeight, expected.tmHeight);
  EXPECT_EQ(used.tmAveCharWidth, expected.tmAveCharWidth);

  // The icons are the program's at the new scale's sizes (by the fallback,
  // the system's sizes, which Wine keeps at 96 dpi's).
  const int iconDpi = c.support == TLaunchOmbrelDialog::TDpiSupport::AsFound ? c.dpi : 96;
  for (const auto& [which, size] :
       {std::pair{ICON_BIG, Scale(32, iconDpi)}, std::pair{ICON_SMALL, Scale(16, iconDpi)}}) {
    SCOPED_TRACE(size);
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, static_cast<WPARAM>(which), 0));
    ICONINFO information{};
    ASSERT_TRUE(icon != nullptr && ::GetIconInfo(icon, &information));
    BITMAP bitmap{};
    ::GetObjectW(information.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    ::DeleteObject(information.hbmColor);
    ::DeleteObject(information.hbmMask);
  }
}

using enum TAwareness;
constexpr auto Found = TLaunchOmbrelDialog::TDpiSupport::AsFound;
constexpr auto Fallbacks = TLaunchOmbrelDialog::TDpiSupport::None;

INSTANTIATE_TEST_SUITE_P(Dpi, Win32DialogScale,
                         testing::Values(ScaleCase{"V1At120", 120, V1, Found}, ScaleCase{"V1At144", 144, V1, Found},
                                         ScaleCase{"V1At192", 192, V1, Found}, ScaleCase{"V2At120", 120, V2, Found},
                                         ScaleCase{"V2At144", 144, V2, Found}, ScaleCase{"V2At192", 192, V2, Found},
                                         ScaleCase{"FallbacksAt144", 144, V1, Fallbacks},
                                         ScaleCase{"FallbacksAt192", 192, V2, Fallbacks}),
                         test::CaseName());

struct StoredListCase {
  const char* name;
  std::uint8_t depth, refresh;
  const wchar_t *depthShown, *refreshShown; // L"": no item
};

// The text a list shows: its selected item's, empty with none.
std::wstring Shown(HWND list) {
  const LRESULT index = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR)
    return {};
  std::wstring text(static_cast<std::size_t>(::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// A stored value is looked up by its whole text: one that is only the
// beginning of an item's ("3" of "32", "7" of "70") selects none, so that the
// next save cannot write that item over the player's value.
TEST(Win32StoredList, SelectsTheItemOfTheWholeValueOnly) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  for (const StoredListCase& c : {StoredListCase{"Listed", 32, 72, L"32", L"72"},
                                  StoredListCase{"TheBeginningOfAnItem", 3, 7, L"", L""},
                                  StoredListCase{"TheBeginningOfTheFirstItem", 1, 6, L"", L""}}) {
    SCOPED_TRACE(c.name);
    test::TTempFolder folder;
    test::WriteBytes(folder.File("GameCfg.cfg"), test::SettingsFile({800, 600, c.depth, c.refresh, 35, 3, 0}));
    TLaunchOmbrelDialog dialog(folder.File("GameCfg.cfg"));
    ASSERT_TRUE(dialog.Created()) << "no window: is there a display?";
    const HWND depth = ::GetDlgItem(dialog.Window(), 100 + static_cast<int>(design::ColourDepthComboBox));
    const HWND refresh = ::GetDlgItem(dialog.Window(), 100 + static_cast<int>(design::RefreshFrequencyComboBox));
    EXPECT_EQ(Shown(depth), c.depthShown);
    EXPECT_EQ(Shown(refresh), c.refreshShown);
    // Items chosen, so that the save at the dialog's end shows no box.
    ::SendMessageW(depth, CB_SETCURSEL, 0, 0);
    ::SendMessageW(refresh, CB_SETCURSEL, 0, 0);
  }
}

// The joystick's track bar steps by one with the arrow keys and by two with
// Page Up and Page Down, as designed, within its range.
TEST(Win32TrackBar, StepsByOneAndPagesByTwo) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  test::TTempFolder folder;
  test::WriteBytes(folder.File("GameCfg.cfg"), test::SettingsFile({800, 600, 16, 70, 35, 3, 0}));
  TLaunchOmbrelDialog dialog(folder.File("GameCfg.cfg"));
  ASSERT_TRUE(dialog.Created()) << "no window: is there a display?";
  const HWND bar = ::GetDlgItem(dialog.Window(), 100 + static_cast<int>(design::JoysticTrackBar));
  const auto press = [bar](WPARAM key) {
    ::SendMessageW(bar, WM_KEYDOWN, key, 0);
    ::SendMessageW(bar, WM_KEYUP, key, 0);
    return static_cast<int>(::SendMessageW(bar, TBM_GETPOS, 0, 0));
  };
  EXPECT_EQ(::SendMessageW(bar, TBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(press(VK_NEXT), 5);
  EXPECT_EQ(press(VK_RIGHT), 6);
  EXPECT_EQ(press(VK_PRIOR), 4);
  EXPECT_EQ(press(VK_HOME), 1);
  EXPECT_EQ(press(VK_END), 9);
}

struct FontCase {
  const char* name;
  std::vector<int> cellHeights; // the bitmap face's sizes
  int dpi;
  bool bitmapFace; // kept, else "MS Shell Dlg"
};

// The bitmap face is kept only where it has a size for the scale; the sizes
// are those of a 96-dpi set (13 to 37 pixels), of a 120-dpi one, and of
// Wine's (13 to 20).
TEST(DialogFont, KeepsTheBitmapFaceOnlyAtASizeItHas) {
  const std::vector<int> at96 = {13, 16, 20, 24, 29, 37};
  const std::vector<int> at120 = {16, 20, 25, 29, 37, 44};
  const std::vector<int> wine = {13, 16, 20};
  const std::vector<FontCase> cases = {
      {"96DpiSetAt96", at96, 96, true},           {"96DpiSetAt120", at96, 120, true},
      {"96DpiSetAt144", at96, 144, true},         {"96DpiSetAt168", at96, 168, false},
      {"96DpiSetAt192", at96, 192, false},        {"96DpiSetAt288", at96, 288, false},
      {"120DpiSetAt120", at120, 120, true},       {"120DpiSetAt192", at120, 192, true},
      {"120DpiSetAt240", at120, 240, false},      {"WineAt144", wine, 144, true},
      {"WineAt192", wine, 192, false},            {"NoSizesAt120", {}, 120, false},
  };
  for (const FontCase& c : cases)
    EXPECT_EQ(dialog_font::HasSizeFor(c.cellHeights, static_cast<UINT>(c.dpi)), c.bitmapFace) << c.name;
}

} // namespace
