#include "launcher/MainUnit.h"

#include "platform/Exceptions.h"
#include "game/GameConsts.h"
#include "launcher/LastResort.h"
#include "launcher/Resolutions.h"
#include "launcher/ShellRun.h"

#include <charconv>
#include <string>

namespace {

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Query values are percent-encoded but for the characters that never need it.
std::string PercentEncode(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += Hex[byte >> 4];
      encoded += Hex[byte & 0xF];
    }
  }
  return encoded;
}

} // namespace

void RunReported(const std::function<void()>& handler,
                 const std::function<void(const std::string& text)>& report) noexcept {
  try {
    handler();
  } catch (...) {
    try {
      report(StandardReportText(DescribeException(std::current_exception()).Message));
    } catch (...) {
    }
  }
}

std::string StandardReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}

int StrToInt(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+')
    ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

std::string PurchasePageUrl() {
  return std::string("https://") + LAUNCHER_STORE_HOST + "/s.asp?s=" +
         PercentEncode(LAUNCHER_STORE_ID) + "&Cmd=BUY&SKURefnum=" +
         PercentEncode(LAUNCHER_SKU_REFNUM);
}

TLaunchOmbrelForm::TLaunchOmbrelForm(const TLaunchOmbrelControls& controls,
                                     TDialogApplication& application)
    : FControls(controls), FApplication(application) {}

void TLaunchOmbrelForm::FormCreate() {
  FConfig = std::make_unique<TCFGManager>();
  LoadConfiguration(ConfigFileName());
}

void TLaunchOmbrelForm::FormDestroy() {
  // The settings are released whether or not the last save succeeds.
  struct TRelease {
    std::unique_ptr<TCFGManager>& Config;
    ~TRelease() { Config.reset(); }
  } release{FConfig};
  if (FSaveOnDestroy && FConfig)
    SaveConfiguration(ConfigFileName());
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
  SaveConfiguration(ConfigFileName());
  FSaveOnDestroy = false;
  // Whether or not the game starts, the launcher ends; ShellRun reports.
  StartGame();
  FApplication.Terminate();
}

void TLaunchOmbrelForm::BuyButtonClick() { FApplication.OpenUrl(PurchasePageUrl()); }

void TLaunchOmbrelForm::CloseButtonClick() { FApplication.Terminate(); }
