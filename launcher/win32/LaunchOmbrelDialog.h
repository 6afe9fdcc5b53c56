#pragma once
// The options dialog as a native Win32 dialog, built from the form's design
// and bound to TLaunchOmbrelForm.

#include "launcher/MainUnit.h"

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

private:
  class TBinding;

  static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void FitListHeights();
  void Report(const std::string& text);
  void Run(TFormHandler handler);

  HWND FWindow = nullptr;
  HWND FControls[13] = {};
  std::unique_ptr<TBinding> FBinding;
  std::unique_ptr<TLaunchOmbrelForm> FForm;
};
