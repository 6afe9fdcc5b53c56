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
  // Creates the dialog and its controls, hidden, then runs FormCreate.
  TLaunchOmbrelDialog();
  // Hides the dialog, runs FormDestroy while the controls exist, destroys it.
  ~TLaunchOmbrelDialog();
  TLaunchOmbrelDialog(const TLaunchOmbrelDialog&) = delete;
  TLaunchOmbrelDialog& operator=(const TLaunchOmbrelDialog&) = delete;

  // False when the window could not be made (under Wine: no display).
  bool Created() const { return FWindow != nullptr; }
  // Shows the dialog centred on the screen's work area, the focus on Close.
  void ShowCentred();
  // The application's message loop, until the application is told to end.
  void Run();
  // The dialog's window, for tests that look at it as Windows sees it.
  HWND Window() const { return FWindow; }

private:
  class TBinding;

  static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  // Places every control, and sizes the client area, font, lists and icons,
  // for dpi dots per inch: the design's pixels times dpi / 96.
  void LayOut(UINT dpi);
  void FitListHeights();
  void Report(const std::string& text);
  void Run(TLaunchOmbrelForm::THandler handler);

  HWND FWindow = nullptr;
  UINT FDpi = 96;
  HFONT FFont = nullptr;                     // the design's font at FDpi
  HICON FLargeIcon = nullptr;                // the program's icon at FDpi
  HICON FSmallIcon = nullptr;
  std::array<HWND, design::Controls.size()> FControls = {};
  std::unique_ptr<TBinding> FBinding;
  std::unique_ptr<TLaunchOmbrelForm> FForm;
};
