#include "launcher/MainUnit.h"

#include "launcher/Conversions.h"
#include "launcher/Resolutions.h"
#include "launcher/ShellRun.h"
#include "launcher/Store.h"

#include <cstdint>
#include <memory>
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
  FConfigRead = false;
  FConfig->LoadFromFile(fileName);
  FConfigRead = true;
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
  const int resolution = FControls.ScreenResolutionComboBox.ItemIndex();
  const std::uint8_t depth = LowByte(StrToInt(FControls.ColourDepthComboBox.Text()));
  const std::uint8_t refresh = LowByte(StrToInt(FControls.RefreshFrequencyComboBox.Text()));
  // After a failed load the player's choices go into the file read again
  // whole, every other byte as it is there; when that read fails too, the
  // save fails with its error and writes nothing.
  if (!FConfigRead) {
    auto reread = std::make_unique<TCFGManager>();
    reread->LoadFromFile(fileName);
    FConfig = std::move(reread);
    FConfigRead = true;
  }
  // With no resolution selected, the three fields keep what was loaded.
  ResolutionFromIndex(resolution, FConfig->ScreenWidth, FConfig->ScreenHeight, FConfig->ResolutionCode);
  FConfig->ColourDepth = depth;
  FConfig->RefreshFrequency = refresh;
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
