// The Win32 dialog driven in-process, where Wine cannot show it from outside:
// moved to a monitor with another scale, it lays itself out anew. (Wine has
// one DPI for all windows and never sends WM_DPICHANGED, and it does not
// carry the message's suggested rectangle to another process: the message is
// sent here as Windows sends it.) Needs an X display: the window tests run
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

class Win32DialogScale : public testing::TestWithParam<int> {
protected:
  test::TTempFolder folder;

  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
  }
  void SetUp() override {
    test::WriteBytes(folder.File("GameCfg.cfg"), test::SettingsFile({1280, 720, 32, 60, 44, 0, 0}));
    InitializeGameConsts(TGameFolders{folder.Folder(), folder.Folder(), folder.Folder()});
  }
  void TearDown() override { FinalizeGameConsts(); }
};

// The dialog is shown at the system's scale (96 dpi in the tests' Wine) and
// then told that its monitor has another: the rectangle Windows suggests is
// taken, and the client area, every control, the font and the icons are the
// design's at the new scale.
TEST_P(Win32DialogScale, IsLaidOutAnewWhenTheScaleChanges) {
  const int dpi = GetParam();
  TLaunchOmbrelDialog dialog;
  ASSERT_TRUE(dialog.Created()) << "no window: is there a display?";
  dialog.ShowCentred();
  const HWND window = dialog.Window();

  // What Windows suggests: the window for the scaled client area. Its frame
  // is the one the window has at the new scale; Wine keeps the window's
  // frame as it is, so that is the frame it has now.
  RECT before{};
  RECT beforeClient{};
  ::GetWindowRect(window, &before);
  ::GetClientRect(window, &beforeClient);
  const int frameWidth = (before.right - before.left) - beforeClient.right;
  const int frameHeight = (before.bottom - before.top) - beforeClient.bottom;
  const RECT suggested{40, 30, 40 + Scale(design::ClientWidth, dpi) + frameWidth,
                       30 + Scale(design::ClientHeight, dpi) + frameHeight};
  ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

  RECT frame{};
  ::GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, suggested.left);
  EXPECT_EQ(frame.top, suggested.top);
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_NEAR(client.right, Scale(design::ClientWidth, dpi), 1);
  EXPECT_NEAR(client.bottom, Scale(design::ClientHeight, dpi), 1);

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
    EXPECT_NEAR(place.left, Scale(row.Left + (inGroup ? group.Left : 0), dpi), 1);
    EXPECT_NEAR(place.top, Scale(row.Top + (inGroup ? group.Top : 0), dpi), 1);
    EXPECT_NEAR(place.bottom - place.top, Scale(row.Height, dpi), 1);
    if (!row.SizedToText) {
      EXPECT_NEAR(place.right - place.left, Scale(row.Width, dpi), 1);
    }
  }

  // The font is the one the dialog makes for that scale.
  const HDC screen = ::GetDC(nullptr);
  TEXTMETRICW used{};
  TEXTMETRICW expected{};
  const HFONT reference = dialog_font::Create(static_cast<UINT>(dpi));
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

  // The icons are the program's at the new scale's sizes.
  for (const auto& [which, size] : {std::pair{ICON_BIG, Scale(32, dpi)}, std::pair{ICON_SMALL, Scale(16, dpi)}}) {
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

INSTANTIATE_TEST_SUITE_P(Dpi, Win32DialogScale, testing::Values(120, 144, 192));

} // namespace
