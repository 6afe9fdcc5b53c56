#include "launcher/win32/LaunchOmbrelDialog.h"

#include "launcher/DialogPlacement.h"
#include "launcher/LastResort.h"
#include "launcher/win32/DialogFont.h"
#include "launcher/win32/ErrorBox.h"
#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// Control identifiers; IDOK and IDCANCEL, which the dialog manager sends for
// Enter on a control that is not a button and for Escape, are none of them.
constexpr int FirstControlId = 100;
int ControlId(design::TIndex index) { return FirstControlId + static_cast<int>(index); }

// The resource of the program's icon.
constexpr int IconResource = 1;

// The opened part of a list: eight items and its frame.
constexpr int DropDownHeight = 8 * design::ListItemHeight + 2;

// Design pixels at 96 dots per inch as pixels at dpi, rounded.
int Scale(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// Sent, under per-monitor DPI awareness v2 (Windows 10 1703), before a DPI
// change: the window's size at the new DPI. Newer than the headers this
// program is built with.
constexpr UINT GetDpiScaledSizeMessage = 0x02E4; // WM_GETDPISCALEDSIZE

} // namespace

// What user32 offers for DPI, where this Windows has it (Windows 10 1607 and
// later); older ones have the system's DPI for every window, and each use
// has a fallback for them.
struct TLaunchOmbrelDialog::TDpiFunctions {
  UINT(WINAPI* ForWindow)(HWND) = nullptr;
  int(WINAPI* SystemMetricsForDpi)(int, UINT) = nullptr;
  BOOL(WINAPI* AdjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  BOOL(WINAPI* SetDialogDpiChangeBehavior)(HWND, int, int) = nullptr;

  static const TDpiFunctions& Found() {
    static const TDpiFunctions functions = [] {
      TDpiFunctions found;
      const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
      const auto load = [user32](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            reinterpret_cast<void*>(::GetProcAddress(user32, name)));
      };
      load(found.ForWindow, "GetDpiForWindow");
      load(found.SystemMetricsForDpi, "GetSystemMetricsForDpi");
      load(found.AdjustWindowRectExForDpi, "AdjustWindowRectExForDpi");
      load(found.SetDialogDpiChangeBehavior, "SetDialogDpiChangeBehavior");
      return found;
    }();
    return functions;
  }
  static const TDpiFunctions& None() {
    static const TDpiFunctions none;
    return none;
  }

  UINT WindowDpi(HWND window) const {
    if (ForWindow != nullptr)
      return ForWindow(window);
    const HDC screen = ::GetDC(nullptr);
    const int system = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return system > 0 ? static_cast<UINT>(system) : 96;
  }

  int SystemMetric(int metric, UINT dpi) const {
    return SystemMetricsForDpi != nullptr ? SystemMetricsForDpi(metric, dpi) : ::GetSystemMetrics(metric);
  }
};

namespace {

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
  words.push_back(0); // no title: set with SetWindowTextW
  words.push_back(static_cast<WORD>(design::FontPoints));
  words.push_back(FW_NORMAL);
  words.push_back(static_cast<WORD>(DEFAULT_CHARSET << 8)); // not italic, then the character set
  for (const char c : design::FontName) // an ASCII face name, as the template wants it
    words.push_back(static_cast<unsigned char>(c));
  words.push_back(0);
  return words;
}

class TWin32List : public TListControl {
public:
  explicit TWin32List(HWND list) : FList(list) {}
  int ItemIndex() const override { return static_cast<int>(::SendMessageW(FList, CB_GETCURSEL, 0, 0)); }
  void SetItemIndex(int index) override { ::SendMessageW(FList, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // The list's own search compares whole texts and ignores letter case.
  int IndexOfText(std::string_view text) const override {
    const std::wstring item = platform::Widen(text);
    return static_cast<int>(::SendMessageW(FList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(item.c_str())));
  }
  std::string Text() const override {
    const LRESULT index = ::SendMessageW(FList, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
      return {};
    const LRESULT size = ::SendMessageW(FList, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(size, 0)) + 1, L'\0');
    const LRESULT length =
        ::SendMessageW(FList, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length == CB_ERR ? 0 : static_cast<std::size_t>(length));
    return platform::Narrow(text);
  }

private:
  HWND FList;
};

class TWin32TrackBar : public TTrackBarControl {
public:
  explicit TWin32TrackBar(HWND bar) : FBar(bar) {}
  int Position() const override { return static_cast<int>(::SendMessageW(FBar, TBM_GETPOS, 0, 0)); }
  // The track bar clamps the position to its range itself.
  void SetPosition(int position) override { ::SendMessageW(FBar, TBM_SETPOS, TRUE, position); }

private:
  HWND FBar;
};

class TWin32CheckBox : public TCheckBoxControl {
public:
  explicit TWin32CheckBox(HWND box) : FBox(box) {}
  bool Checked() const override { return ::SendMessageW(FBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) override {
    ::SendMessageW(FBox, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

private:
  HWND FBox;
};

class TWin32Application : public TDialogApplication {
public:
  explicit TWin32Application(HWND& dialog) : FDialog(dialog) {}
  void Terminate() override { ::PostQuitMessage(0); }
  void OpenUrl(const std::string& url) override {
    ::ShellExecuteW(FDialog, L"open", platform::Widen(url).c_str(), nullptr, nullptr, SW_SHOW);
  }
  void ShowErrorBox(const std::string& title, const std::string& text) override {
    RunErrorBox(nullptr, title, text);
  }

private:
  HWND& FDialog;
};

// The order in which the controls are made, which is their z-order: the tab
// order, each label just before the control it names (so that screen
// readers name the control after it), and the group box last, so that it is
// drawn beneath the controls inside its frame.
std::vector<design::TIndex> CreationOrder() {
  std::vector<design::TIndex> order;
  for (const design::TIndex control : design::TabOrder) {
    for (const auto& [label, named] : design::LabelFor)
      if (named == control)
        order.push_back(label);
    order.push_back(control);
  }
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    const auto index = static_cast<design::TIndex>(i);
    if (index != design::VideoOptionsGroupBox && std::find(order.begin(), order.end(), index) == order.end())
      order.push_back(index);
  }
  order.push_back(design::VideoOptionsGroupBox);
  return order;
}

} // namespace

class TLaunchOmbrelDialog::TBinding : public TControlAdapters<TWin32List, TWin32TrackBar, TWin32CheckBox> {
public:
  explicit TBinding(TLaunchOmbrelDialog& dialog)
      : TControlAdapters(dialog.FControls[design::ScreenResolutionComboBox],
                         dialog.FControls[design::ColourDepthComboBox],
                         dialog.FControls[design::RefreshFrequencyComboBox],
                         dialog.FControls[design::JoysticTrackBar], dialog.FControls[design::RunLauncherCheckBox]),
        Application(dialog.FWindow) {}

  TWin32Application Application;
};

TLaunchOmbrelDialog::TLaunchOmbrelDialog(const std::string& settingsFile, TDpiSupport dpiSupport)
    : FDpiFunctions(dpiSupport == TDpiSupport::AsFound ? TDpiFunctions::Found() : TDpiFunctions::None()) {
  const std::vector<WORD> dialogTemplate = EmptyTemplate();
  FWindow = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                         reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                         nullptr, &DialogProcedure, reinterpret_cast<LPARAM>(this));
  if (FWindow == nullptr)
    return;
  // The dialog manager would scale the window and its font on its own when
  // the scale changes; the layout below does that, from the design.
  if (const auto behave = FDpiFunctions.SetDialogDpiChangeBehavior)
    behave(FWindow, 0x0001 /* DDC_DISABLE_ALL */, 0x0001);
  CreateControls();
  LayOut(FDpiFunctions.WindowDpi(FWindow));
  const SIZE frame = FrameSize(FDpi);
  ::SetWindowPos(FWindow, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  FBinding = std::make_unique<TBinding>(*this);
  FForm = std::make_unique<TLaunchOmbrelForm>(FBinding->Controls(), FBinding->Application, settingsFile);
  RunHandler(&TLaunchOmbrelForm::FormCreate);
}

TLaunchOmbrelDialog::~TLaunchOmbrelDialog() {
  if (FWindow == nullptr)
    return;
  ::ShowWindow(FWindow, SW_HIDE);
  if (FForm)
    RunHandler(&TLaunchOmbrelForm::FormDestroy);
  ::DestroyWindow(FWindow);
  if (FFont != nullptr)
    ::DeleteObject(FFont);
  for (const HICON icon : {FLargeIcon, FSmallIcon})
    if (icon != nullptr)
      ::DestroyIcon(icon);
}

void TLaunchOmbrelDialog::CreateControls() {
  ::SetWindowTextW(FWindow, platform::Widen(design::Caption).c_str());
  for (const design::TIndex index : CreationOrder()) {
    const design::TControl& row = design::Controls[index];
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (row.Kind) {
    case design::TKind::Button: windowClass = L"BUTTON"; style |= BS_PUSHBUTTON | WS_TABSTOP; break;
    case design::TKind::GroupBox: windowClass = L"BUTTON"; style |= BS_GROUPBOX; break;
    case design::TKind::Label: style |= SS_LEFT | SS_NOPREFIX; break;
    case design::TKind::List: windowClass = L"COMBOBOX"; style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP; break;
    case design::TKind::TrackBar: windowClass = TRACKBAR_CLASSW; style |= TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP; break;
    case design::TKind::CheckBox: windowClass = L"BUTTON"; style |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
    }
    // Placed and sized by LayOut; each below the ones made before it.
    const HWND control = ::CreateWindowExW(0, windowClass, platform::Widen(row.Text).c_str(), style, 0, 0, 0, 0, FWindow,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index))),
                                           ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FControls[index] = control;
    switch (row.Kind) {
    case design::TKind::List:
      for (const std::string_view item : row.Items.Texts)
        ::SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::Widen(item).c_str()));
      ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(row.Items.Selected), 0);
      break;
    case design::TKind::TrackBar:
      ::SendMessageW(control, TBM_SETRANGE, FALSE, MAKELPARAM(row.Range.Minimum, row.Range.Maximum));
      ::SendMessageW(control, TBM_SETPAGESIZE, 0, row.Range.PageStep);
      ::SendMessageW(control, TBM_SETPOS, TRUE, row.Range.Position);
      break;
    case design::TKind::CheckBox:
      ::SendMessageW(control, BM_SETCHECK, row.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    default:
      break;
    }
  }
}

void TLaunchOmbrelDialog::LayOut(UINT dpi) {
  FDpi = dpi;
  const HFONT font = dialog_font::Create(dpi);
  const HDC screen = ::GetDC(FWindow);
  const HGDIOBJ previousFont = ::SelectObject(screen, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  const design::TControl& group = design::Controls[design::VideoOptionsGroupBox];
  for (std::size_t index = 0; index < design::Controls.size(); ++index) {
    const design::TControl& row = design::Controls[index];
    int left = row.Left;
    int top = row.Top;
    if (row.Parent == design::TParent::GroupBox) {
      left += group.Left;
      top += group.Top;
    }
    int width = Scale(row.Width, dpi);
    int height = Scale(row.Height, dpi);
    if (row.SizedToText) {
      const std::wstring text = platform::Widen(row.Text);
      SIZE extent{};
      ::GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
      width = extent.cx;
    }
    // A label is never lower than its text.
    if (row.Kind == design::TKind::Label)
      height = std::max<int>(height, metrics.tmHeight);
    // A list's height includes its drop-down part.
    if (row.Kind == design::TKind::List)
      height += Scale(DropDownHeight, dpi);
    const HWND control = FControls[index];
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowPos(control, nullptr, Scale(left, dpi), Scale(top, dpi), width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (row.Kind == design::TKind::List)
      ::SendMessageW(control, CB_SETITEMHEIGHT, 0, Scale(design::ListItemHeight, dpi));
  }
  ::SelectObject(screen, previousFont);
  ::ReleaseDC(FWindow, screen);
  if (FFont != nullptr)
    ::DeleteObject(FFont);
  FFont = font;

  // The program's icon, for the taskbar and Alt+Tab, at this scale's sizes.
  const HINSTANCE program = ::GetModuleHandleW(nullptr);
  for (const auto& [icon, which, metric] : {std::tuple{&FLargeIcon, ICON_BIG, SM_CXICON},
                                            std::tuple{&FSmallIcon, ICON_SMALL, SM_CXSMICON}}) {
    const int size = FDpiFunctions.SystemMetric(metric, dpi);
    const auto loaded = static_cast<HICON>(
        ::LoadImageW(program, MAKEINTRESOURCEW(IconResource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ::SendMessageW(FWindow, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(loaded));
    if (*icon != nullptr)
      ::DestroyIcon(*icon);
    *icon = loaded;
  }

  if (::IsWindowVisible(FWindow)) {
    FitListHeights();
    ::InvalidateRect(FWindow, nullptr, TRUE);
  }
}

SIZE TLaunchOmbrelDialog::FrameSize(UINT dpi) const {
  // The frame the window has: under per-monitor awareness v1 (Windows 8.1
  // to 10 1607) Windows does not scale it with the monitor, under v2 it
  // has already been made for the window's DPI.
  RECT window{};
  RECT client{};
  ::GetWindowRect(FWindow, &window);
  ::GetClientRect(FWindow, &client);
  return SIZE{Scale(design::ClientWidth, dpi) + (window.right - window.left) - client.right,
              Scale(design::ClientHeight, dpi) + (window.bottom - window.top) - client.bottom};
}

bool TLaunchOmbrelDialog::ScaledFrameSize(UINT dpi, SIZE& size) const {
  // Asked before the change, so the frame is computed for the new DPI.
  const auto adjust = FDpiFunctions.AdjustWindowRectExForDpi;
  if (adjust == nullptr)
    return false;
  RECT bounds{0, 0, Scale(design::ClientWidth, dpi), Scale(design::ClientHeight, dpi)};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(FWindow, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(FWindow, GWL_EXSTYLE));
  if (!adjust(&bounds, style, FALSE, exStyle, dpi))
    return false;
  size = SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
  return true;
}

void TLaunchOmbrelDialog::FitListHeights() {
  // A closed list is as tall as designed: its field is what its frame
  // leaves. The list sets its height itself, once it is shown, and may take
  // a field height other than the one asked for (Wine adds two pixels): the
  // request is corrected by what it gave, a few times at most.
  for (std::size_t index = 0; index < design::Controls.size(); ++index) {
    if (design::Controls[index].Kind != design::TKind::List)
      continue;
    const HWND list = FControls[index];
    const int designed = Scale(design::Controls[index].Height, FDpi);
    int request = static_cast<int>(::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
      RECT frame{};
      ::GetWindowRect(list, &frame);
      const int missing = designed - (frame.bottom - frame.top);
      if (missing == 0)
        break;
      request += missing;
      ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
  }
}

void TLaunchOmbrelDialog::ShowCentred() {
  if (FWindow == nullptr)
    return;
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame{};
  ::GetWindowRect(FWindow, &frame);
  const TScreenPoint at = DialogPosition({area.left, area.top, area.right - area.left, area.bottom - area.top},
                                         frame.right - frame.left, frame.bottom - frame.top);
  ::SetWindowPos(FWindow, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(FWindow, SW_SHOWNORMAL);
  FitListHeights();
  // The dialog manager moves the focus, and the default button with it.
  ::SendMessageW(FWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FControls[design::TabOrder.front()]), TRUE);
}

void TLaunchOmbrelDialog::RunMessageLoop() {
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (FWindow != nullptr && ::IsDialogMessageW(FWindow, &message))
      continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void TLaunchOmbrelDialog::RunHandler(TLaunchOmbrelForm::THandler handler) {
  RunReported([&] { ((*FForm).*handler)(); },
              [this](const std::string& text) { RunErrorBox(FWindow, ApplicationTitle, text); });
}

INT_PTR CALLBACK TLaunchOmbrelDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    return FALSE; // the focus is set when the dialog is shown
  }
  auto* self = reinterpret_cast<TLaunchOmbrelDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR TLaunchOmbrelDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case GetDpiScaledSizeMessage: {
    // Per-monitor v2: the size for the new DPI, which Windows then suggests.
    SIZE size{};
    if (!ScaledFrameSize(static_cast<UINT>(wParam), size))
      return FALSE;
    *reinterpret_cast<SIZE*>(lParam) = size;
    FAnsweredDpi = static_cast<UINT>(wParam);
    // A dialog's answer to a message is its DWLP_MSGRESULT.
    ::SetWindowLongPtrW(FWindow, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  case WM_DPICHANGED: {
    // Moved to a monitor with another scale: laid out anew and moved once,
    // to where Windows suggests. Its size is the one answered above; without
    // that answer (per-monitor v1) Windows scaled the frame too, which it
    // does not draw larger: the size is then the client area's plus the
    // frame the window has.
    const UINT dpi = LOWORD(wParam);
    LayOut(dpi);
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SIZE size{suggested.right - suggested.left, suggested.bottom - suggested.top};
    if (FAnsweredDpi != dpi)
      size = FrameSize(dpi);
    FAnsweredDpi = 0;
    ::SetWindowPos(FWindow, nullptr, suggested.left, suggested.top, size.cx, size.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  case WM_COMMAND:
    if (!FForm || HIWORD(wParam) != BN_CLICKED)
      return FALSE;
    // Only a click of one of the three buttons does anything: IDOK and
    // IDCANCEL from Enter on another control and from Escape are ignored.
    for (const auto& [button, handler] : ClickHandlers)
      if (LOWORD(wParam) == ControlId(button))
        RunHandler(handler);
    return TRUE;
  case WM_CLOSE:
    if (!FForm)
      return FALSE;
    // The close box and Alt+F4 end the program like Close; the dialog's
    // destruction saves.
    ::PostQuitMessage(0);
    return TRUE;
  default:
    return FALSE;
  }
}
