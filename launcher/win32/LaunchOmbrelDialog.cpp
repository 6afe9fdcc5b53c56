#include "launcher/win32/LaunchOmbrelDialog.h"

#include "launcher/FormDesign.h"
#include "launcher/Resolutions.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Control identifiers; IDOK and IDCANCEL, which the dialog manager sends for
// Enter on a control that is not a button and for Escape, are none of them.
constexpr int FirstControlId = 100;
int ControlId(design::TIndex index) { return FirstControlId + static_cast<int>(index); }

// The opened part of a list: eight items and its frame.
constexpr int DropDownHeight = 8 * design::ListItemHeight + 2;

// A dialog template with no controls: it gives the window the dialog
// manager (Tab, Enter, focus) and the dialog font; the controls are placed
// in pixels afterwards, as designed.
std::vector<WORD> EmptyTemplate() {
  std::vector<WORD> words;
  const auto put32 = [&words](DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  words.push_back(1);      // dlgVer
  words.push_back(0xFFFF); // signature: an extended template
  put32(0);                // helpID
  put32(0);                // exStyle
  put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  words.push_back(0);                   // no items
  for (const int value : {0, 0, 100, 100}) // x, y, cx, cy: replaced in pixels
    words.push_back(static_cast<WORD>(value));
  words.push_back(0); // no menu
  words.push_back(0); // the dialog class
  words.push_back(0); // no title: set with SetWindowTextA
  words.push_back(static_cast<WORD>(design::FontPoints));
  words.push_back(FW_NORMAL);
  words.push_back(static_cast<WORD>(DEFAULT_CHARSET << 8)); // not italic, then the character set
  for (const char c : design::FontName) // an ASCII face name, as the template wants it
    words.push_back(static_cast<unsigned char>(c));
  words.push_back(0);
  return words;
}

std::string Text(std::string_view text) { return std::string(text); }

class TWin32List : public TListControl {
public:
  explicit TWin32List(HWND list) : FList(list) {}
  int ItemIndex() const override { return static_cast<int>(::SendMessageA(FList, CB_GETCURSEL, 0, 0)); }
  void SetItemIndex(int index) override { ::SendMessageA(FList, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // The list's own search compares whole texts and ignores letter case.
  int IndexOfText(std::string_view text) const override {
    const std::string item(text);
    return static_cast<int>(
        ::SendMessageA(FList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.c_str())));
  }
  std::string Text() const override {
    const LRESULT index = ::SendMessageA(FList, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
      return {};
    std::string text(static_cast<std::size_t>(::SendMessageA(FList, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)) + 1, '\0');
    const LRESULT length = ::SendMessageA(FList, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length == CB_ERR ? 0 : static_cast<std::size_t>(length));
    return text;
  }

private:
  HWND FList;
};

class TWin32TrackBar : public TTrackBarControl {
public:
  explicit TWin32TrackBar(HWND bar) : FBar(bar) {}
  int Position() const override { return static_cast<int>(::SendMessageA(FBar, TBM_GETPOS, 0, 0)); }
  // The track bar clamps the position to its range itself.
  void SetPosition(int position) override { ::SendMessageA(FBar, TBM_SETPOS, TRUE, position); }

private:
  HWND FBar;
};

class TWin32CheckBox : public TCheckBoxControl {
public:
  explicit TWin32CheckBox(HWND box) : FBox(box) {}
  bool Checked() const override { return ::SendMessageA(FBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) override {
    ::SendMessageA(FBox, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

private:
  HWND FBox;
};

class TWin32Application : public TDialogApplication {
public:
  explicit TWin32Application(HWND& dialog) : FDialog(dialog) {}
  void Terminate() override { ::PostQuitMessage(0); }
  void OpenUrl(const std::string& url) override {
    ::ShellExecuteA(FDialog, "open", url.c_str(), nullptr, nullptr, SW_SHOW);
  }

private:
  HWND& FDialog;
};

} // namespace

class TLaunchOmbrelDialog::TBinding {
public:
  explicit TBinding(TLaunchOmbrelDialog& dialog)
      : ScreenResolution(dialog.FControls[design::ScreenResolutionComboBox]),
        ColourDepth(dialog.FControls[design::ColourDepthComboBox]),
        RefreshFrequency(dialog.FControls[design::RefreshFrequencyComboBox]),
        Joystick(dialog.FControls[design::JoysticTrackBar]),
        RunLauncher(dialog.FControls[design::RunLauncherCheckBox]), Application(dialog.FWindow) {}

  TLaunchOmbrelControls Controls() {
    return {ScreenResolution, ColourDepth, RefreshFrequency, Joystick, RunLauncher};
  }

  TWin32List ScreenResolution;
  TWin32List ColourDepth;
  TWin32List RefreshFrequency;
  TWin32TrackBar Joystick;
  TWin32CheckBox RunLauncher;
  TWin32Application Application;
};

TLaunchOmbrelDialog::TLaunchOmbrelDialog() {
  const std::vector<WORD> dialogTemplate = EmptyTemplate();
  FWindow = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr),
                                         reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data()),
                                         nullptr, &DialogProcedure, reinterpret_cast<LPARAM>(this));
  if (FWindow == nullptr)
    return;
  CreateControls();
  FBinding = std::make_unique<TBinding>(*this);
  FForm = std::make_unique<TLaunchOmbrelForm>(FBinding->Controls(), FBinding->Application);
  Run(&TLaunchOmbrelForm::FormCreate);
}

TLaunchOmbrelDialog::~TLaunchOmbrelDialog() {
  if (FWindow == nullptr)
    return;
  ::ShowWindow(FWindow, SW_HIDE);
  if (FForm)
    Run(&TLaunchOmbrelForm::FormDestroy);
  ::DestroyWindow(FWindow);
}

void TLaunchOmbrelDialog::CreateControls() {
  ::SetWindowTextA(FWindow, Text(design::Caption).c_str());
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageA(FWindow, WM_GETFONT, 0, 0));
  const design::TControl& group = design::Controls[design::VideoOptionsGroupBox];

  // Created in tab order, each put below the ones before it, so that the
  // dialog manager's Tab follows the design; the group box comes last, so
  // that it is drawn beneath the controls inside its frame.
  std::vector<design::TIndex> order(design::TabOrder.begin(), design::TabOrder.end());
  for (std::size_t i = 0; i < design::Controls.size(); ++i)
    if (std::find(order.begin(), order.end(), static_cast<design::TIndex>(i)) == order.end() &&
        i != design::VideoOptionsGroupBox)
      order.push_back(static_cast<design::TIndex>(i));
  order.push_back(design::VideoOptionsGroupBox);

  const HDC screen = ::GetDC(FWindow);
  const HGDIOBJ previousFont = ::SelectObject(screen, font);
  for (const design::TIndex index : order) {
    const design::TControl& row = design::Controls[index];
    const char* windowClass = "STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (row.Kind) {
    case design::TKind::Button: windowClass = "BUTTON"; style |= BS_PUSHBUTTON | WS_TABSTOP; break;
    case design::TKind::GroupBox: windowClass = "BUTTON"; style |= BS_GROUPBOX; break;
    case design::TKind::Label: style |= SS_LEFT | SS_NOPREFIX; break;
    case design::TKind::List: windowClass = "COMBOBOX"; style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP; break;
    case design::TKind::TrackBar: windowClass = TRACKBAR_CLASSA; style |= TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP; break;
    case design::TKind::CheckBox: windowClass = "BUTTON"; style |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
    }
    int left = row.Left;
    int top = row.Top;
    if (row.Parent == design::TParent::GroupBox) {
      left += group.Left;
      top += group.Top;
    }
    int width = row.Width;
    if (row.SizedToText) {
      SIZE extent{};
      ::GetTextExtentPoint32A(screen, row.Text.data(), static_cast<int>(row.Text.size()), &extent);
      width = extent.cx;
    }
    // A list's height includes its drop-down part.
    const int height = row.Kind == design::TKind::List ? row.Height + DropDownHeight : row.Height;
    const HWND control = ::CreateWindowExA(0, windowClass, Text(row.Text).c_str(), style, left, top, width,
                                           height, FWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index))),
                                           ::GetModuleHandleA(nullptr), nullptr);
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FControls[index] = control;
  }
  ::SelectObject(screen, previousFont);
  ::ReleaseDC(FWindow, screen);

  const auto fill = [this](design::TIndex index, auto items, int selected) {
    const HWND list = FControls[index];
    for (const std::string_view item : items)
      ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(item).c_str()));
    ::SendMessageA(list, CB_SETITEMHEIGHT, 0, design::ListItemHeight);
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  };
  std::vector<std::string_view> resolutions;
  for (const TResolution& row : Resolutions)
    resolutions.push_back(row.Text);
  fill(design::ScreenResolutionComboBox, resolutions, design::ScreenResolutionSelected);
  fill(design::ColourDepthComboBox, design::ColourDepthItems, design::ColourDepthSelected);
  fill(design::RefreshFrequencyComboBox, design::RefreshFrequencyItems, design::RefreshFrequencySelected);

  const HWND bar = FControls[design::JoysticTrackBar];
  ::SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(design::JoysticMinimum, design::JoysticMaximum));
  ::SendMessageA(bar, TBM_SETPAGESIZE, 0, 2);
  ::SendMessageA(bar, TBM_SETPOS, TRUE, design::JoysticPosition);
  ::SendMessageA(FControls[design::RunLauncherCheckBox], BM_SETCHECK,
                 design::RunLauncherChecked ? BST_CHECKED : BST_UNCHECKED, 0);

  // The client area as designed, with a fixed single border.
  RECT bounds{0, 0, design::ClientWidth, design::ClientHeight};
  ::AdjustWindowRectEx(&bounds, static_cast<DWORD>(::GetWindowLongPtrA(FWindow, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrA(FWindow, GWL_EXSTYLE)));
  ::SetWindowPos(FWindow, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLaunchOmbrelDialog::FitListHeights() {
  // A closed list is as tall as designed: its field is what its frame
  // leaves. The list sets its height itself, once it is shown.
  for (const design::TIndex index : {design::ScreenResolutionComboBox, design::ColourDepthComboBox,
                                     design::RefreshFrequencyComboBox}) {
    const HWND list = FControls[index];
    RECT frame{};
    ::GetWindowRect(list, &frame);
    const int field = static_cast<int>(::SendMessageA(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int extra = design::Controls[index].Height - (frame.bottom - frame.top);
    if (extra != 0)
      ::SendMessageA(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + extra);
  }
}

void TLaunchOmbrelDialog::ShowCentred() {
  if (FWindow == nullptr)
    return;
  RECT area{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame{};
  ::GetWindowRect(FWindow, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  ::SetWindowPos(FWindow, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(FWindow, SW_SHOWNORMAL);
  FitListHeights();
  // The dialog manager moves the focus, and the default button with it.
  ::SendMessageA(FWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FControls[design::TabOrder.front()]), TRUE);
}

void TLaunchOmbrelDialog::Run() {
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (FWindow != nullptr && ::IsDialogMessageA(FWindow, &message))
      continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

void TLaunchOmbrelDialog::Report(const std::string& text) {
  // Owned by the dialog while it is on screen; before it shows and once it
  // has gone, the box stands alone.
  const HWND owner = FWindow != nullptr && ::IsWindowVisible(FWindow) ? FWindow : nullptr;
  ::MessageBoxA(owner, text.c_str(), ApplicationTitle, MB_ICONERROR | MB_OK);
}

void TLaunchOmbrelDialog::Run(TFormHandler handler) {
  RunReported([&] { ((*FForm).*handler)(); }, [this](const std::string& text) { Report(text); });
}

INT_PTR CALLBACK TLaunchOmbrelDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrA(window, DWLP_USER, lParam);
    return FALSE; // the focus is set when the dialog is shown
  }
  auto* self = reinterpret_cast<TLaunchOmbrelDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
  return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR TLaunchOmbrelDialog::Handle(UINT message, WPARAM wParam, LPARAM) {
  if (!FForm)
    return FALSE;
  switch (message) {
  case WM_COMMAND:
    if (HIWORD(wParam) != BN_CLICKED)
      return FALSE;
    // Only a click of one of the three buttons does anything: IDOK and
    // IDCANCEL from Enter on another control and from Escape are ignored.
    if (LOWORD(wParam) == ControlId(design::LaunchButton))
      Run(&TLaunchOmbrelForm::LaunchButtonClick);
    else if (LOWORD(wParam) == ControlId(design::BuyButton))
      Run(&TLaunchOmbrelForm::BuyButtonClick);
    else if (LOWORD(wParam) == ControlId(design::CloseButton))
      Run(&TLaunchOmbrelForm::CloseButtonClick);
    return TRUE;
  case WM_CLOSE:
    // The close box and Alt+F4 end the program like Close; the dialog's
    // destruction saves.
    ::PostQuitMessage(0);
    return TRUE;
  default:
    return FALSE;
  }
}
