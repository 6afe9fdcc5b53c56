#pragma once
// The options dialog's behaviour, written against the few control operations
// it needs so that any window toolkit can bind it.

#include "config/CFGManager.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
};

struct TLaunchOmbrelControls {
  TListControl& ScreenResolutionComboBox;
  TListControl& ColourDepthComboBox;
  TListControl& RefreshFrequencyComboBox;
  TTrackBarControl& JoysticTrackBar;
  TCheckBoxControl& RunLauncherCheckBox;
};

// Every handler may raise an Exception; the toolkit's side shows it with the
// standard report and the dialog carries on.
class TLaunchOmbrelForm {
public:
  TLaunchOmbrelForm(const TLaunchOmbrelControls& controls, TDialogApplication& application);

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
  bool FSaveOnDestroy = true;
  TLaunchOmbrelControls FControls;
  TDialogApplication& FApplication;
};

// Runs a handler for the toolkit. An error ends the handler and goes, as the
// standard report's text, to report; nothing escapes into the toolkit's
// event loop, not even from report itself.
void RunReported(const std::function<void()>& handler,
                 const std::function<void(const std::string& text)>& report) noexcept;

using TFormHandler = void (TLaunchOmbrelForm::*)();

// The message as the standard report shows it: a full stop is added when its
// last character sorts after ".".
std::string StandardReportText(const std::string& message);

// The integer value of text: an optional sign and decimal digits, else
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);

// The game's purchase page in the online store.
std::string PurchasePageUrl();

inline constexpr const char* ApplicationTitle = "Ombrel Launcher";
