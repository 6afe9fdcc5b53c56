#pragma once
// The options dialog as a native Win32 dialog, built from the form's design
// and bound to TLaunchOmbrelForm. It is laid out for the DPI of the monitor
// it is on, and again when it moves to a monitor with another scale.

#include "launcher/FormDesign.h"
#include "launcher/MainUnit.h"

#include <array>
#include <memory>
#include <windows.h>

class TLaunchOmbrelDialog {
public:
  // Which of user32's DPI functions (Windows 10 1607 and later) the dialog
  // uses: those this Windows has, or none, as on older ones, where each has
  // a fallback; tests lay the dialog out by the fallbacks.
  enum class TDpiSupport { AsFound, None };

  // Creates the dialog and its controls, hidden, then runs FormCreate, the
  // form on settingsFile.
  explicit TLaunchOmbrelDialog(const std::string& settingsFile, TDpiSupport dpiSupport = TDpiSupport::AsFound);
  // Hides the dialog, runs FormDestroy while the controls exist, destroys it.
  ~TLaunchOmbrelDialog();
  TLaunchOmbrelDialog(const TLaunchOmbrelDialog&) = delete;
  TLaunchOmbrelDialog& operator=(const TLaunchOmbrelDialog&) = delete;

  // False when the window could not be made (under Wine: no display).
  bool Created() const { return FWindow != nullptr; }
  // Shows the dialog centred on the screen's work area, the focus on Close.
  void ShowCentred();
  // The application's message loop, until the application is told to end.
  void RunMessageLoop();
  // The dialog's window, for tests that look at it as Windows sees it.
  HWND Window() const { return FWindow; }

private:
  class TBinding;
  struct TDpiFunctions;

  static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The dialog procedure's work: one message of the window's.
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  // Places every control, and sizes the font, lists and icons, for dpi dots
  // per inch: the design's pixels times dpi / 96. The window's own size is
  // left to its callers, so that a change of scale moves it once.
  void LayOut(UINT dpi);
  // The window's size for the design's client area at dpi, with the frame
  // the window has now.
  SIZE FrameSize(UINT dpi) const;
  // The same with the frame that Windows will give it at dpi, when Windows
  // can say; false when it cannot.
  bool ScaledFrameSize(UINT dpi, SIZE& size) const;
  void FitListHeights();
  // Runs one of the form's handlers; an error is shown by the standard report.
  void RunHandler(TLaunchOmbrelForm::THandler handler);

  const TDpiFunctions& FDpiFunctions;
  HWND FWindow = nullptr;
  UINT FDpi = 96;
  UINT FAnsweredDpi = 0; // the DPI whose size the window last told Windows
  HFONT FFont = nullptr;                     // the design's font at FDpi
  HICON FLargeIcon = nullptr;                // the program's icon at FDpi
  HICON FSmallIcon = nullptr;
  std::array<HWND, design::Controls.size()> FControls = {};
  std::unique_ptr<TBinding> FBinding;
  std::unique_ptr<TLaunchOmbrelForm> FForm;
};
