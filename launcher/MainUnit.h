#pragma once
// The options dialog's behaviour, written against the few control operations
// it needs so that any window toolkit can bind it.

#include "config/CFGManager.h"
#include "launcher/FormDesign.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// A drop-down list that accepts no typed text.
class TListControl {
public:
  virtual ~TListControl() = default;
  virtual int ItemIndex() const = 0; // -1 when nothing is selected
  virtual void SetItemIndex(int index) = 0;
  // The first item whose whole text equals text, letter case ignored, or -1.
  virtual int IndexOfText(std::string_view text) const = 0;
  // The text shown; empty when nothing is selected.
  virtual std::string Text() const = 0;
};

class TTrackBarControl {
public:
  virtual ~TTrackBarControl() = default;
  virtual int Position() const = 0;
  // Clamps position to the bar's range.
  virtual void SetPosition(int position) = 0;
};

class TCheckBoxControl {
public:
  virtual ~TCheckBoxControl() = default;
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
};

// What the dialog asks of the application around it.
class TDialogApplication {
public:
  virtual ~TDialogApplication() = default;
  // Ends the message loop; the dialog is destroyed after it.
  virtual void Terminate() = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  // A modal box with the error icon and one OK button.
  virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;
};

struct TLaunchOmbrelControls {
  TListControl& ScreenResolutionComboBox;
  TListControl& ColourDepthComboBox;
  TListControl& RefreshFrequencyComboBox;
  TTrackBarControl& JoysticTrackBar;
  TCheckBoxControl& RunLauncherCheckBox;
};

// The five controls as one toolkit adapts them, the shape both bindings
// hold: each names its three adapter classes, and builds each adapter from
// its own control.
template <class TList, class TTrackBar, class TCheckBox> class TControlAdapters {
public:
  template <class TListWidget, class TTrackBarWidget, class TCheckBoxWidget>
  TControlAdapters(TListWidget screenResolution, TListWidget colourDepth, TListWidget refreshFrequency,
                   TTrackBarWidget joystick, TCheckBoxWidget runLauncher)
      : FScreenResolution(screenResolution), FColourDepth(colourDepth), FRefreshFrequency(refreshFrequency),
        FJoystick(joystick), FRunLauncher(runLauncher) {}
  TControlAdapters(const TControlAdapters&) = delete;
  TControlAdapters& operator=(const TControlAdapters&) = delete;

  TLaunchOmbrelControls Controls() {
    return {FScreenResolution, FColourDepth, FRefreshFrequency, FJoystick, FRunLauncher};
  }

private:
  TList FScreenResolution;
  TList FColourDepth;
  TList FRefreshFrequency;
  TTrackBar FJoystick;
  TCheckBox FRunLauncher;
};

// Every handler may raise an Exception; the toolkit's side shows it with the
// standard report and the dialog carries on.
class TLaunchOmbrelForm {
public:
  // One of the handlers below, as a binding calls it.
  using THandler = void (TLaunchOmbrelForm::*)();

  // settingsFile is the file the dialog loads and saves (SettingsFileName).
  TLaunchOmbrelForm(const TLaunchOmbrelControls& controls, TDialogApplication& application,
                    std::string settingsFile);

  // Once the controls exist, before the dialog is first shown.
  void FormCreate();
  // At the start of the dialog's destruction, after it has been hidden.
  void FormDestroy();
  void LoadConfiguration(const std::string& fileName);
  void SaveConfiguration(const std::string& fileName);
  void LaunchButtonClick();
  void BuyButtonClick();
  void CloseButtonClick();

private:
  std::unique_ptr<TCFGManager> FConfig;
  // Whether FConfig holds a whole read of the file: what a failed load
  // left in it is never written.
  bool FConfigRead = false;
  bool FSaveOnDestroy = true;
  TLaunchOmbrelControls FControls;
  TDialogApplication& FApplication;
  const std::string FSettingsFile;
};

// The buttons, and the handler a click of each runs.
inline constexpr std::array<std::pair<design::TIndex, TLaunchOmbrelForm::THandler>, 3> ClickHandlers = {{
    {design::LaunchButton, &TLaunchOmbrelForm::LaunchButtonClick},
    {design::BuyButton, &TLaunchOmbrelForm::BuyButtonClick},
    {design::CloseButton, &TLaunchOmbrelForm::CloseButtonClick},
}};
