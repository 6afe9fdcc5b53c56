// The options dialog's behaviour against fake controls, with no toolkit:
// what it shows of a settings file, what it writes back, and when.

#include "launcher/LastResort.h"
#include "launcher/MainUnit.h"
#include "config/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

using test::SettingsFile;
using test::TSettings;

class TFakeList : public TListControl {
public:
  explicit TFakeList(std::vector<std::string> items, int index = -1)
      : Items(std::move(items)), Index(index) {}
  int ItemIndex() const override { return Index; }
  void SetItemIndex(int index) override { Index = index; }
  int IndexOfText(std::string_view text) const override {
    const auto same = [text](const std::string& item) {
      return std::equal(item.begin(), item.end(), text.begin(), text.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
    };
    const auto found = std::find_if(Items.begin(), Items.end(), same);
    return found == Items.end() ? -1 : static_cast<int>(found - Items.begin());
  }
  std::string Text() const override {
    return Index >= 0 && Index < static_cast<int>(Items.size()) ? Items[static_cast<std::size_t>(Index)] : "";
  }

  std::vector<std::string> Items;
  int Index;
};

class TFakeTrackBar : public TTrackBarControl {
public:
  int Position() const override { return Value; }
  void SetPosition(int position) override { Value = std::clamp(position, 1, 9); }
  int Value = 9;
};

class TFakeCheckBox : public TCheckBoxControl {
public:
  bool Checked() const override { return Value; }
  void SetChecked(bool checked) override { Value = checked; }
  bool Value = false;
};

class TFakeApplication : public TDialogApplication {
public:
  void Terminate() override { ++Terminations; }
  void OpenUrl(const std::string& url) override { Urls.push_back(url); }
  void ShowErrorBox(const std::string& title, const std::string& text) override {
    Boxes.push_back(title + ": " + text);
  }
  int Terminations = 0;
  std::vector<std::string> Urls;
  std::vector<std::string> Boxes;
};

class Form : public testing::Test {
protected:
  test::TTempFolder folder;
  std::string settings = folder.File("GameCfg.cfg");
  std::string gameReport = folder.File("game-report");
  test::TScopedEnv reportEnv{"GAME_REPORT", gameReport};

  TFakeList resolution{{"640 X 480", "800 X 600", "1024 X 768", "1152 X 864", "1280 X 720",
                        "1280 X 960", "1280 X 1024"},
                       6};
  TFakeList depth{{"8", "16", "32"}};
  TFakeList refresh{{"60", "70", "72", "75", "85"}};
  TFakeTrackBar joystick;
  TFakeCheckBox runLauncher;
  TFakeApplication application;
  TLaunchOmbrelForm form{{resolution, depth, refresh, joystick, runLauncher}, application, settings};
  std::vector<std::string> reports;

  // A handler run as a binding runs it: an error becomes a report.
  void RunHandler(TLaunchOmbrelForm::THandler handler) {
    RunReported([&] { (form.*handler)(); },
                [this](const std::string& text) { reports.push_back(text); });
  }

  bool GameStarted(double seconds) { return test::WaitForFile(gameReport, seconds); }
};

struct SettingsCase {
  const char* name;
  TSettings stored;
  // What the controls show after loading.
  int resolutionIndex;
  std::string depthText, refreshText;
  int joystickPosition;
  bool checked;
  int chooseResolution; // an index the player picks, or -1
  TSettings saved;      // after Close
  int setChecked = -1;  // the check box as the player leaves it: 0, 1, or -1 as shown
};

class FormSettings : public Form, public testing::WithParamInterface<SettingsCase> {};

TEST_P(FormSettings, AreShownAndWrittenBackOnClose) {
  const SettingsCase& c = GetParam();
  test::WriteBytes(settings, SettingsFile(c.stored));
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  EXPECT_EQ(resolution.ItemIndex(), c.resolutionIndex);
  EXPECT_EQ(depth.Text(), c.depthText);
  EXPECT_EQ(refresh.Text(), c.refreshText);
  EXPECT_EQ(joystick.Position(), c.joystickPosition);
  EXPECT_EQ(runLauncher.Checked(), c.checked);
  if (c.chooseResolution >= 0)
    resolution.SetItemIndex(c.chooseResolution);
  if (c.setChecked >= 0)
    runLauncher.SetChecked(c.setChecked == 1);
  RunHandler(&TLaunchOmbrelForm::CloseButtonClick);
  EXPECT_EQ(application.Terminations, 1);
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile(c.stored)) << "Close alone writes nothing";
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_EQ(reports, std::vector<std::string>{});
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile(c.saved));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormSettings,
    testing::Values(
        SettingsCase{"StoredCode44", {1280, 720, 32, 60, 44, 5, 0}, 4, "32", "60", 5, false, -1,
                     {1280, 720, 32, 60, 44, 5, 0}},
        SettingsCase{"PlayerPicks1024x768", {1280, 720, 32, 60, 44, 5, 0}, 4, "32", "60", 5, false, 2,
                     {1024, 768, 32, 60, 47, 5, 0}},
        SettingsCase{"UnknownCodeKeepsWidthHeightAndCode", {1111, 2222, 32, 60, 0, 5, 0}, -1, "32",
                     "60", 5, false, -1, {1111, 2222, 32, 60, 0, 5, 0}},
        SettingsCase{"Depth16Refresh70", {800, 600, 16, 70, 35, 3, 0}, 1, "16", "70", 3, false, -1,
                     {800, 600, 16, 70, 35, 3, 0}},
        SettingsCase{"JoystickZeroShowsAndSavesOne", {640, 480, 8, 85, 30, 0, 0}, 0, "8", "85", 1,
                     false, -1, {640, 480, 8, 85, 30, 1, 0}},
        SettingsCase{"JoystickTwelveShowsAndSavesNine", {640, 480, 8, 85, 30, 12, 0}, 0, "8", "85",
                     9, false, -1, {640, 480, 8, 85, 30, 9, 0}},
        SettingsCase{"FlagFiveIsCheckedAndSavedAsOne", {640, 480, 8, 72, 30, 4, 5}, 0, "8", "72", 4,
                     true, -1, {640, 480, 8, 72, 30, 4, 1}},
        SettingsCase{"FlagFiveUncheckedIsSavedAsZero", {640, 480, 8, 72, 30, 4, 5}, 0, "8", "72", 4,
                     true, -1, {640, 480, 8, 72, 30, 4, 0}, 0},
        SettingsCase{"FlagZeroCheckedIsSavedAsOne", {640, 480, 8, 72, 30, 4, 0}, 0, "8", "72", 4,
                     false, -1, {640, 480, 8, 72, 30, 4, 1}, 1}),
    test::CaseName());

TEST_F(Form, LaunchSavesOnceStartsTheGameAndSwitchesOffTheLastSave) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  resolution.SetItemIndex(2);
  runLauncher.SetChecked(true);
  RunHandler(&TLaunchOmbrelForm::LaunchButtonClick);
  EXPECT_EQ(reports, std::vector<std::string>{});
  EXPECT_EQ(application.Terminations, 1);
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile({1024, 768, 32, 60, 47, 5, 1}));
  EXPECT_TRUE(GameStarted(test::WaitLimit));
  EXPECT_EQ(application.Boxes, std::vector<std::string>{});

  // The destruction after Launch! saves nothing more.
  std::filesystem::remove(settings);
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_FALSE(std::filesystem::exists(settings));
  EXPECT_EQ(reports, std::vector<std::string>{});
}

// A colour depth the list lacks cannot be saved: Launch! reports it, writes
// nothing, starts nothing and leaves the last save on; once the player picks
// a depth, the destruction saves.
TEST_F(Form, AnUnlistedDepthStopsLaunchUntilThePlayerPicksOne) {
  const std::string stored = SettingsFile({1280, 720, 24, 60, 44, 5, 0});
  test::WriteBytes(settings, stored);
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  EXPECT_EQ(depth.Text(), "");
  RunHandler(&TLaunchOmbrelForm::LaunchButtonClick);
  EXPECT_EQ(reports, std::vector<std::string>{"'' is not a valid integer value."});
  EXPECT_EQ(application.Terminations, 0);
  EXPECT_EQ(test::ReadBytes(settings), stored);
  EXPECT_FALSE(GameStarted(0.3));

  depth.SetItemIndex(2);
  RunHandler(&TLaunchOmbrelForm::CloseButtonClick);
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
}

TEST_F(Form, AnUnlistedRefreshFailsTheLastSaveAndKeepsTheFile) {
  const std::string stored = SettingsFile({1280, 720, 32, 50, 44, 5, 0});
  test::WriteBytes(settings, stored);
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  RunHandler(&TLaunchOmbrelForm::CloseButtonClick);
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_EQ(application.Terminations, 1);
  EXPECT_EQ(reports, std::vector<std::string>{"'' is not a valid integer value."});
  EXPECT_EQ(test::ReadBytes(settings), stored);
}

// The controls are filled only after a complete load, so a failed one leaves
// them as designed. What the failed load left is never written: the last
// save reads the file again, and fails with that read's error.
TEST_F(Form, AFailedLoadIsReportedAndLeavesTheControlsAndTheFileAlone) {
  const std::string shortFile = SettingsFile({800, 600, 16, 70, 35, 3, 1}).substr(0, 14);
  test::WriteBytes(settings, shortFile);
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  EXPECT_EQ(reports, std::vector<std::string>{"Stream read error."});
  EXPECT_EQ(resolution.ItemIndex(), 6);
  EXPECT_EQ(depth.ItemIndex(), -1);
  EXPECT_EQ(joystick.Position(), 9);
  EXPECT_FALSE(runLauncher.Checked());
  depth.SetItemIndex(1);
  refresh.SetItemIndex(0);
  RunHandler(&TLaunchOmbrelForm::CloseButtonClick);
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_EQ(application.Terminations, 1);
  EXPECT_EQ(reports, (std::vector<std::string>{"Stream read error.", "Stream read error."}));
  EXPECT_EQ(test::ReadBytes(settings), shortFile);
}

// After a failed load, Launch! while the file still cannot be read starts
// nothing and keeps the dialog open and its last save on; once the file can
// be read again, that save puts the player's choices into it.
TEST_F(Form, AfterAFailedLoadLaunchWaitsForAFileItCanRead) {
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  ASSERT_EQ(reports.size(), 1u);
  depth.SetItemIndex(2);
  refresh.SetItemIndex(1);
  RunHandler(&TLaunchOmbrelForm::LaunchButtonClick);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[1].starts_with("Cannot open file \"" + settings + "\". ")) << reports[1];
  EXPECT_EQ(application.Terminations, 0);
  EXPECT_FALSE(std::filesystem::exists(settings));
  EXPECT_FALSE(GameStarted(0.3));

  test::WriteBytes(settings, SettingsFile({800, 600, 16, 60, 35, 3, 1}));
  RunHandler(&TLaunchOmbrelForm::CloseButtonClick);
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile({1280, 1024, 32, 70, 63, 9, 0}));
}

// The dialog's own load fails (the file was away for a moment, as a disk or a
// share can be) and the file is back by the save: the player's five choices
// go into the file as it is then, every other byte of it kept, by Launch!
// (which starts the game) as by Close.
struct RereadCase {
  const char* name;
  TLaunchOmbrelForm::THandler button;
  bool startsGame;
};

class FormAfterAFailedLoad : public Form, public testing::WithParamInterface<RereadCase> {};

TEST_P(FormAfterAFailedLoad, SavesTheChoicesIntoTheFileReadAgain) {
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].starts_with("Cannot open file")) << reports[0];
  test::WriteBytes(settings, SettingsFile({800, 600, 16, 70, 35, 3, 1}));
  resolution.SetItemIndex(2);
  depth.SetItemIndex(2);
  refresh.SetItemIndex(4);
  joystick.SetPosition(4);
  RunHandler(GetParam().button);
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
  EXPECT_EQ(reports.size(), 1u) << reports.back();
  EXPECT_EQ(application.Terminations, 1);
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile({1024, 768, 32, 85, 47, 4, 0}));
  EXPECT_EQ(GameStarted(GetParam().startsGame ? test::WaitLimit : 0.3), GetParam().startsGame);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FormAfterAFailedLoad,
                         testing::Values(RereadCase{"Launch", &TLaunchOmbrelForm::LaunchButtonClick, true},
                                         RereadCase{"Close", &TLaunchOmbrelForm::CloseButtonClick, false}),
                         test::CaseName());

TEST_F(Form, AMissingFileIsReportedWithItsPath) {
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].starts_with("Cannot open file \"" + settings + "\". ")) << reports[0];
  EXPECT_TRUE(reports[0].ends_with(".")) << reports[0];
}

TEST_F(Form, BuyOpensThePurchasePageAndWritesNothing) {
  const std::string stored = SettingsFile({1280, 720, 32, 60, 44, 5, 0});
  test::WriteBytes(settings, stored);
  RunHandler(&TLaunchOmbrelForm::FormCreate);
  RunHandler(&TLaunchOmbrelForm::BuyButtonClick);
  EXPECT_EQ(application.Urls, std::vector<std::string>{"https://" LAUNCHER_STORE_HOST "/s.asp?s=" LAUNCHER_STORE_ID
                                                       "&Cmd=BUY&SKURefnum=" LAUNCHER_SKU_REFNUM});
  EXPECT_EQ(application.Terminations, 0);
  EXPECT_EQ(test::ReadBytes(settings), stored);
}

} // namespace
