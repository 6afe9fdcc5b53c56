#include "launcher/MainUnit.h"

#include "launcher/Conversions.h"
#include "launcher/Resolutions.h"
#include "launcher/ShellRun.h"
#include "launcher/Store.h"

#include <string>
#include <utility>

namespace {

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

} // namespace

TLaunchOmbrelForm::TLaunchOmbrelForm(const TLaunchOmbrelControls& controls, TDialogApplication& application,
                                     std::string settingsFile)
    : FControls(controls), FApplication(application), FSettingsFile(std::move(settingsFile)) {}

void TLaunchOmbrelForm::FormCreate() {
  FConfig = std::make_unique<TCFGManager>();
  LoadConfiguration(FSettingsFile);
}

void TLaunchOmbrelForm::FormDestroy() {
  // The settings are released whether or not the last save succeeds.
  struct TRelease {
    std::unique_ptr<TCFGManager>& Config;
    ~TRelease() { Config.reset(); }
  } release{FConfig};
  if (FSaveOnDestroy && FConfig)
    SaveConfiguration(FSettingsFile);
}

void TLaunchOmbrelForm::LoadConfiguration(const std::string& fileName) {
  FConfig->LoadFromFile(fileName);
  // The controls are filled only after a complete load.
  FControls.ScreenResolutionComboBox.SetItemIndex(IndexFromResolutionCode(FConfig->ResolutionCode));
  FControls.ColourDepthComboBox.SetItemIndex(
      FControls.ColourDepthComboBox.IndexOfText(std::to_string(FConfig->ColourDepth)));
  FControls.RefreshFrequencyComboBox.SetItemIndex(
      FControls.RefreshFrequencyComboBox.IndexOfText(std::to_string(FConfig->RefreshFrequency)));
  FControls.JoysticTrackBar.SetPosition(FConfig->JoystickSensitivity);
  FControls.RunLauncherCheckBox.SetChecked(FConfig->RunLauncherNextTime != 0);
}

void TLaunchOmbrelForm::SaveConfiguration(const std::string& fileName) {
  // With no resolution selected, the three fields keep what was loaded.
  ResolutionFromIndex(FControls.ScreenResolutionComboBox.ItemIndex(), FConfig->ScreenWidth,
                      FConfig->ScreenHeight, FConfig->ResolutionCode);
  FConfig->ColourDepth = LowByte(StrToInt(FControls.ColourDepthComboBox.Text()));
  FConfig->RefreshFrequency = LowByte(StrToInt(FControls.RefreshFrequencyComboBox.Text()));
  FConfig->JoystickSensitivity = LowByte(FControls.JoysticTrackBar.Position());
  FConfig->RunLauncherNextTime = FControls.RunLauncherCheckBox.Checked() ? 1 : 0;
  FConfig->SaveToFile(fileName);
}

void TLaunchOmbrelForm::LaunchButtonClick() {
  SaveConfiguration(FSettingsFile);
  FSaveOnDestroy = false;
  // Whether or not the game starts, the launcher ends.
  if (const platform::TSystemError error = StartGame())
    ReportStartFailure(error, [this](const std::string& title, const std::string& text) {
      FApplication.ShowErrorBox(title, text);
    });
  FApplication.Terminate();
}

void TLaunchOmbrelForm::BuyButtonClick() { FApplication.OpenUrl(PurchasePageUrl()); }

void TLaunchOmbrelForm::CloseButtonClick() { FApplication.Terminate(); }
