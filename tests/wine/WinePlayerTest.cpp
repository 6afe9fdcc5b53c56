// Launcher.exe on players' own machines, as Wine can show them: a user name
// and game folders outside the ANSI code page (1252 here), long paths, a
// display scale other than 100 %, libraries planted beside the game, and
// system libraries that cannot be loaded.
//
// What Wine cannot show: Windows' own limits on paths (Wine's file functions
// take any length; its shell, like Windows', no path of MAX_PATH or more, and
// its known-folder lookup no application-data folder that long), the
// KnownDLLs that Windows never looks for elsewhere, a second monitor with
// another scale (Wine has one DPI for every window, so WM_DPICHANGED never
// comes), and the names and roles Windows' accessibility gives a list or a
// track bar (Wine's oleacc gives another process an object for every
// control, but names each by its own text): there, the labels' z-order that
// Windows names the lists and the track bar by is checked.

#include "launcher/FormDesign.h"
#include "tests/wine/WineFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

using namespace wine;

// A folder under root whose Windows path has length characters, made of
// components of at most 100.
fs::path FolderOfLength(const fs::path& root, std::size_t length) {
  fs::path folder = root;
  while (WindowsPath(folder).size() < length) {
    const std::size_t missing = length - WindowsPath(folder).size() - 1;
    std::size_t part = std::min<std::size_t>(missing, 100);
    if (missing - part == 1) // the next name would have no room
      --part;
    folder /= std::string(part, 'x');
  }
  return folder;
}

// A path's length in Windows' characters (UTF-16 units) for UTF-8 text of
// the Basic Multilingual Plane: every byte but continuation bytes.
std::size_t WindowsLength(const std::string& text) {
  std::size_t length = 0;
  for (const char c : text)
    length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return length;
}

// The first text of a box or dialog that holds part, or empty.
std::string CaptionHolding(const std::map<std::string, std::string>& probe, const std::string& part) {
  for (const auto& [key, value] : probe)
    if (key.starts_with("caption.") && value.find(part) != std::string::npos)
      return value;
  return {};
}

class WinePlayerMachine : public WineTest {
protected:
  const TPrefix& Prefix() const override { return TPrefix::Player(); }

  // A game folder whose name Windows-1252 cannot write.
  fs::path ForeignFolder() const { return root.Path() / "Téléchargements" / "游戏"; }

  // The launcher and the game in folder, instead of the plain game folder.
  void InstallIn(const fs::path& folder) const {
    fs::create_directories(folder);
    fs::copy_file(game / "Launcher.exe", folder / "Launcher.exe", fs::copy_options::overwrite_existing);
    fs::copy_file(game / "Ombrel.exe", folder / "Ombrel.exe", fs::copy_options::overwrite_existing);
  }
};

TEST_F(WinePlayerMachine, TheProfileIsOutsideTheCodePage) {
  EXPECT_TRUE(fs::is_directory(fs::path(Prefix().Folder) / "drive_c" / "users" / "Дмитрий"))
      << "the prefix has no profile folder for its user";
}

struct GameFolderCase {
  const char* name;
  std::size_t length; // the folder's, in characters; 0: a name outside the code page
  bool options;       // started with -options and launched from the dialog
};

class WinePlayerGameFolder : public WinePlayerMachine, public testing::WithParamInterface<GameFolderCase> {};

// The game starts from the launcher's folder, whatever its name or length,
// on the direct path and from Launch!.
TEST_P(WinePlayerGameFolder, StartsTheGameFromIt) {
  const GameFolderCase& c = GetParam();
  const fs::path folder = c.length == 0 ? ForeignFolder() : FolderOfLength(root.Path(), c.length);
  if (c.length > 0) {
    ASSERT_EQ(WindowsPath(folder).size(), c.length);
  }
  InstallIn(folder);
  test::WriteBytes(settings.string(), Stored);
  auto launcher = StartIn(folder, c.options ? std::vector<std::string>{"-options"} : std::vector<std::string>{});
  if (c.options) {
    const std::string window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
    ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
    Press(window, {"Tab", "Tab", "Return"});
  }
  EXPECT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
  EXPECT_EQ(launcher->Errors(), "");
  const auto started = GameReport();
  ASSERT_FALSE(started.empty()) << "the game did not start";
  // The shell takes no path of 260 characters: where the game's would have
  // as many ("\\Ombrel.exe" is 11 more than the folder's), the game gets
  // the folder's short (8.3) name, which Wine makes up as Windows does;
  // below, its own. Wine's shell refuses a long one as Windows' does, with
  // a box of its own, and the game does not start.
  if (WindowsLength(WindowsPath(folder)) + 11 < 260) {
    EXPECT_EQ(started.at("cwd"), WindowsPath(folder));
  } else {
    EXPECT_LT(started.at("cwd").size(), 260u) << started.at("cwd");
    EXPECT_NE(started.at("cwd"), WindowsPath(folder)) << "given by its long name";
    const test::TProcessResult expanded =
        RunWindowsProgram({Setting("WINDOW_PROBE_EXE"), "--long-path", started.at("cwd")});
    EXPECT_EQ(expanded.Output, WindowsPath(folder) + "\r\n");
  }
  EXPECT_EQ(test::ReadBytes(settings.string()), c.options ? Saved : Stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinePlayerGameFolder,
                         testing::Values(GameFolderCase{"DirectOutsideTheCodePage", 0, false},
                                         GameFolderCase{"LaunchOutsideTheCodePage", 0, true},
                                         // The game's path of 259 characters and of 260.
                                         GameFolderCase{"DirectFromTheLongestLongName", 248, false},
                                         GameFolderCase{"DirectFromTheShortestShortName", 249, false},
                                         GameFolderCase{"DirectFrom300Characters", 300, false},
                                         GameFolderCase{"LaunchFrom300Characters", 300, true}),
                         test::CaseName());

// The last-resort report names the file as the player's profile has it, in
// the box (its text as Windows returns it in UTF-16) and on standard error.
TEST_F(WinePlayerMachine, AMissingFileIsReportedWithThePathAsThePlayerHasIt) {
  auto launcher = Start({});
  const std::string box = WaitForWindow(launcher.get(), "^Application Error$");
  ASSERT_FALSE(box.empty()) << "no box; " << launcher->Errors();
  const std::string expected = "Cannot open file \"" + Prefix().SettingsPath() + "\". ";
  EXPECT_NE(CaptionHolding(Probe("Application Error"), expected), "") << "the box does not name the file";
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 1);
  EXPECT_NE(launcher->Errors().find(expected), std::string::npos) << launcher->Errors();
}

// What keeps the game from starting before the shell is asked is shown in a
// box of the launcher's own, which the shell would not show.
TEST_F(WinePlayerMachine, AGameThatIsTheLauncherItselfIsReportedInABox) {
  const fs::path folder = ForeignFolder();
  InstallIn(folder);
  fs::remove(folder / "Ombrel.exe");
  fs::create_hard_link(folder / "Launcher.exe", folder / "Ombrel.exe");
  test::WriteBytes(settings.string(), Stored);
  auto launcher = StartIn(folder, {});
  const std::string box = WaitForWindow(launcher.get(), "^Ombrel\\.exe$");
  ASSERT_FALSE(box.empty()) << "no box; " << launcher->Errors();
  const std::string expected =
      "Cannot start \"" + WindowsPath(folder) + "\\Ombrel.exe\". It is the launcher itself, not the game";
  EXPECT_NE(CaptionHolding(Probe("Ombrel.exe"), expected), "") << "the box does not say why";
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 0);
  EXPECT_EQ(launcher->Errors(), expected + ".\r\n");
}

// The profile's application-data folder recorded elsewhere than Wine's
// default, restored after the test.
class WinePlayerRecordedAppData : public WinePlayerMachine {
protected:
  static constexpr const char* ShellFolders =
      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

  bool Record(const std::string& folder) const {
    return Registry({"add", ShellFolders, "/v", "AppData", "/t", "REG_EXPAND_SZ", "/d", folder, "/f"});
  }
  void TearDown() override {
    EXPECT_TRUE(Record("%USERPROFILE%\\AppData\\Roaming"));
    WinePlayerMachine::TearDown();
  }
};

// Recorded at a length that makes the settings file's path 250 characters:
// it loads, and it saves (the temporary beside it has a longer name still).
class WinePlayerLongSettingsPath : public WinePlayerRecordedAppData {
protected:
  void SetUp() override {
    WinePlayerRecordedAppData::SetUp();
    const std::string profile = "C:\\users\\" + Prefix().User;
    const std::string tail = "\\Tavelune\\GameCfg.cfg";
    const std::size_t length = 250 - WindowsLength(profile) - tail.size() - 1;
    const std::string segment(length / 2, 'r');
    const std::string last(length - segment.size() - 1, 's');
    const std::string windowsAppData = profile + "\\" + segment + "\\" + last;
    ASSERT_EQ(WindowsLength(windowsAppData + tail), 250u);
    settings = fs::path(Prefix().Folder) / "drive_c" / "users" / Prefix().User / segment / last / "Tavelune" /
               "GameCfg.cfg";
    fs::create_directories(settings.parent_path());
    ASSERT_TRUE(Record(windowsAppData));
  }
};

// Recorded on a drive that is gone, as a roaming profile on a share that is
// offline: the launcher names that folder, on both paths, and reads no
// settings file of the working folder's in its place.
class WinePlayerUnreachableAppData : public WinePlayerRecordedAppData,
                                     public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WinePlayerUnreachableAppData, IsReportedByItsRecordedName) {
  ASSERT_TRUE(Record("X:\\Gone\\Roaming"));
  fs::create_directories(work / "Tavelune");
  test::WriteBytes((work / "Tavelune" / "GameCfg.cfg").string(), Stored);
  auto launcher = Start(GetParam());
  const std::string box = WaitForWindow(launcher.get(), "^Application Error$");
  ASSERT_FALSE(box.empty()) << "no box; " << launcher->Errors();
  Press(box, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 1);
  EXPECT_TRUE(std::regex_match(launcher->Errors(),
                               std::regex("Exception EFOpenError in module Launcher\\.exe at [0-9A-F]{8}\\.\r\n"
                                          "Cannot open file \"X:\\\\Gone\\\\Roaming\\\\Tavelune\\\\GameCfg\\.cfg\"\\. "
                                          "[^\r\n]*[^.\r\n]\\.\r\n")))
      << launcher->Errors();
  EXPECT_TRUE(GameReport(0.5).empty()) << "the game started";
  EXPECT_EQ(test::ReadBytes((work / "Tavelune" / "GameCfg.cfg").string()), Stored);
}

INSTANTIATE_TEST_SUITE_P(Paths, WinePlayerUnreachableAppData,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-options"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& row) {
                           return row.param.empty() ? std::string("Direct") : std::string("Options");
                         });

TEST_F(WinePlayerLongSettingsPath, LoadsAndSaves) {
  test::WriteBytes(settings.string(), Stored);
  auto direct = Start({});
  EXPECT_EQ(direct->Wait(Patience()), 0) << direct->Errors();
  EXPECT_FALSE(GameReport().empty()) << "the game did not start; " << direct->Errors();

  auto launcher = Start({"-options"});
  const std::string window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
  ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  Press(window, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 0);
  EXPECT_EQ(launcher->Errors(), "");
  EXPECT_EQ(test::ReadBytes(settings.string()), Saved);
  EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), fs::directory_iterator()), 1)
      << "a temporary was left beside the file";
}

struct MissingLibraryCase {
  const char* name;
  std::string refused; // the DLL Wine is told not to load
  std::vector<std::string> arguments;
  std::string named; // the DLL the report names; empty: the path needs none
};

void PrintTo(const MissingLibraryCase& c, std::ostream* out) { *out << c.name; }

class WineMissingLibraries : public WineTest, public testing::WithParamInterface<MissingLibraryCase> {
protected:
  void SetUp() override {
    WineTest::SetUp();
    // Wine's desktop and services start with the environment of the first
    // program that needs them, which must not be one refused a DLL: on
    // Windows they run before any program does.
    ASSERT_EQ(RunWindowsProgram({Setting("WINDOW_PROBE_EXE"), "--list"}).ExitCode, 0);
  }
};

// A system DLL that cannot be loaded ends the launcher with one line and exit
// code 1, not the delay-load helper's unhandled exception, and nothing is
// written. user32 and gdi32 are needed by shell32, the first of the three
// the launcher loads. Under Wine no box comes in these cases: without
// user32 there is none to show, and Wine's own box needs comctl32 (the
// manifest's version 6 of its classes). Wine cannot show shell32 or ole32
// refused: its own DLLs then call their stubs and abort.
TEST_P(WineMissingLibraries, EndInOneLine) {
  const MissingLibraryCase& c = GetParam();
  test::WriteBytes(settings.string(), Stored);
  auto launcher = StartIn(game, c.arguments, {{"WINEDLLOVERRIDES", c.refused + "=d"}});
  if (c.named.empty()) {
    EXPECT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
    EXPECT_FALSE(GameReport().empty()) << "the game did not start";
    return;
  }
  EXPECT_EQ(launcher->Wait(Patience()), 1) << launcher->Errors();
  EXPECT_TRUE(std::regex_match(launcher->Errors(),
                               std::regex("Cannot load \"" + c.named +
                                          "\" \\(for [A-Za-z0-9_]+\\)\\. [^\r\n]*[^.\r\n]\\.\r\n")))
      << launcher->Errors();
  EXPECT_TRUE(GameReport(0.5).empty()) << "the game started";
  EXPECT_EQ(test::ReadBytes(settings.string()), Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineMissingLibraries,
    testing::Values(MissingLibraryCase{"User32", "user32", {}, "shell32.dll"},
                    MissingLibraryCase{"User32WithOptions", "user32", {"-options"}, "shell32.dll"},
                    MissingLibraryCase{"Gdi32", "gdi32", {}, "shell32.dll"},
                    MissingLibraryCase{"Gdi32WithOptions", "gdi32", {"-options"}, "shell32.dll"},
                    MissingLibraryCase{"Comctl32", "comctl32", {}, ""},
                    MissingLibraryCase{"Comctl32WithOptions", "comctl32", {"-options"}, "comctl32.dll"}),
    test::CaseName());

// Design pixels at 96 dpi as pixels at dpi, rounded as the dialog rounds them.
int Scale(int pixels, int dpi) { return (pixels * dpi * 2 + 96) / (96 * 2); }

struct TRectangle {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

TRectangle Rectangle(const std::string& text) {
  TRectangle r;
  char comma = 0;
  std::istringstream in(text);
  in >> r.Left >> comma >> r.Top >> comma >> r.Width >> comma >> r.Height;
  return r;
}

// A text's size "W,H" as the probe gives it.
std::pair<int, int> Extent(const std::string& text) {
  const TRectangle r = Rectangle(text + ",0,0");
  return {r.Left, r.Top};
}

// The dialog at a display scale of the prefix's (its LogPixels), as Windows
// reports it to any program.
class WineDialogAt : public WineTest {
protected:
  static constexpr const char* Desktop = "HKCU\\Control Panel\\Desktop";

  std::unique_ptr<test::TBackgroundProcess> launcher;
  std::string window;
  bool scaled = false;

  // A scale is the session's, as on Windows, where it changes at the next
  // sign-in: Wine's desktop keeps the one it started with. So a scaled
  // dialog has a Wine session of its own.
  void Open(int dpi) {
    if (dpi != 96) {
      EndWine(Prefix());
      ASSERT_TRUE(Registry({"add", Desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"}));
      scaled = true;
    }
    test::WriteBytes(settings.string(), Stored);
    launcher = Start({"-options"});
    window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
    ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  }
  void TearDown() override {
    if (!window.empty()) {
      Press(window, {"Return"});
      EXPECT_EQ(launcher->Wait(Patience()), 0);
    }
    if (scaled) {
      EXPECT_TRUE(Registry({"delete", Desktop, "/v", "LogPixels", "/f"}));
      EndWine(Prefix());
    }
    WineTest::TearDown();
  }
};

// At 192 dpi on a 640 x 480 screen the dialog does not fit: its title bar is
// at the top of the work area and its left edge on the screen, so that it
// can be moved and its buttons reached. (Wine draws the frame itself with no
// window manager: the X window is the whole dialog.)
class WineSmallScreen : public WineDialogAt {
protected:
  static void SetUpTestSuite() { SetUpTestSuiteOn({"-screen", "0", "640x480x24"}); }
};

TEST_F(WineSmallScreen, KeepsTheDialogsTitleBarOnTheScreen) {
  Open(192);
  const test::TProcessResult geometry = Xdotool({"getwindowgeometry", window});
  EXPECT_NE(geometry.Output.find("Position: 50,0 "), std::string::npos) << geometry.Output;
}

class WineScaledDialog : public WineDialogAt, public testing::WithParamInterface<int> {};

// Every rectangle is the design's times dpi / 96, within a pixel (exactly at
// 96 dpi), and every text fits its control.
TEST_P(WineScaledDialog, IsTheDesignInProportion) {
  const int dpi = GetParam();
  Open(dpi);
  const int slack = dpi == 96 ? 0 : 1;
  const auto probe = Probe();
  ASSERT_EQ(probe.count("client"), 1u) << "the probe found no dialog";
  EXPECT_EQ(probe.at("dpi"), std::to_string(dpi));
  std::string client = probe.at("client");
  client[client.find('x')] = ',';
  const auto [clientWidth, clientHeight] = Extent(client);
  EXPECT_NEAR(clientWidth, Scale(design::ClientWidth, dpi), slack);
  EXPECT_NEAR(clientHeight, Scale(design::ClientHeight, dpi), slack);
  const design::TControl& group = design::Controls[design::VideoOptionsGroupBox];
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    const design::TControl& row = design::Controls[i];
    SCOPED_TRACE(std::string(row.Name));
    const std::string id = std::to_string(100 + i);
    const TRectangle place = Rectangle(probe.at(id));
    const bool inGroup = row.Parent == design::TParent::GroupBox;
    EXPECT_NEAR(place.Left, Scale(row.Left + (inGroup ? group.Left : 0), dpi), slack);
    EXPECT_NEAR(place.Top, Scale(row.Top + (inGroup ? group.Top : 0), dpi), slack);
    EXPECT_NEAR(place.Height, Scale(row.Height, dpi), slack);
    if (row.Text.empty())
      continue;
    const auto [textWidth, textHeight] = Extent(probe.at("text." + id));
    if (row.SizedToText)
      EXPECT_EQ(place.Width, textWidth) << "a label is as wide as its text";
    else
      EXPECT_NEAR(place.Width, Scale(row.Width, dpi), slack);
    // The check box's box and the group box's frame take room beside the text.
    const bool framed = row.Kind == design::TKind::CheckBox || row.Kind == design::TKind::GroupBox;
    EXPECT_LE(textWidth + (framed ? Scale(16, dpi) : 0), place.Width) << "the text is wider than its control";
    EXPECT_LE(textHeight, place.Height) << "the text is taller than its control";
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, WineScaledDialog, testing::Values(96, 120, 144, 192));

using WineWindowIdentity = WineDialogAt;

// Each label comes just before the control it names, which is how Windows'
// accessibility names a list or a track bar; the Tab order stays as designed.
TEST_F(WineWindowIdentity, LabelsPrecedeTheControlsTheyName) {
  Open(96);
  std::vector<std::string> order;
  std::istringstream in(Probe().at("order"));
  for (std::string id; std::getline(in, id, ',');)
    order.push_back(id);
  for (const auto& [label, named] : design::LabelFor) {
    SCOPED_TRACE(std::string(design::Controls[label].Name));
    const auto at = std::find(order.begin(), order.end(), std::to_string(100 + label));
    ASSERT_NE(at, order.end());
    ASSERT_NE(at + 1, order.end());
    EXPECT_EQ(*(at + 1), std::to_string(100 + named));
  }
  Press(window, {"Tab", "Tab", "Tab"});
  EXPECT_EQ(Probe().at("focus"), std::to_string(100 + design::ScreenResolutionComboBox));
  Press(window, {"shift+Tab", "shift+Tab", "shift+Tab"});
}

// What a screen reader gets through MSAA (oleacc) from another process: an
// object for the dialog and for each control, the dialog named by its
// caption and each label by its text. Wine's oleacc has none of Windows'
// proxies for a class of control: every object is a plain client named by
// its own window text, so Windows' naming of a list or the track bar by the
// label before it is not Wine's to show; the labels' order, which that
// naming follows, is checked above.
TEST_F(WineWindowIdentity, AScreenReaderGetsAnObjectForTheDialogAndEachControl) {
  Open(96);
  const test::TProcessResult result =
      RunWindowsProgram({Setting("WINDOW_PROBE_EXE"), "--accessible", "Launch Tavelune!"});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  std::map<std::string, std::string> names;
  std::istringstream lines(result.Output);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r'))
      line.pop_back();
    const auto at = line.find('=');
    const auto colon = line.find(':', at);
    if (at != std::string::npos && colon != std::string::npos)
      names[line.substr(0, at)] = line.substr(colon + 1);
  }
  EXPECT_EQ(names["dialog"], "Launch Tavelune!") << result.Output;
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    SCOPED_TRACE(std::string(design::Controls[i].Name));
    const std::string id = std::to_string(100 + i);
    ASSERT_TRUE(names.contains(id)) << "no accessible object; " << result.Output;
    if (design::Controls[i].Kind == design::TKind::Label) {
      EXPECT_EQ(names[id], design::Controls[i].Text);
    }
  }
}

// The icons Wine hands the X server for the window (_NET_WM_ICON, which the
// taskbar and Alt+Tab draw): each as width, height and ARGB pixels.
std::map<int, std::vector<std::uint32_t>> WindowIcons(const test::TProcessResult& xprop) {
  std::vector<std::uint32_t> numbers;
  std::istringstream in(xprop.Output.substr(xprop.Output.find('=') + 1));
  for (std::string number; std::getline(in, number, ',');)
    numbers.push_back(static_cast<std::uint32_t>(std::stoul(number)));
  std::map<int, std::vector<std::uint32_t>> icons;
  for (std::size_t at = 0; at + 2 <= numbers.size();) {
    const std::size_t width = numbers[at];
    const std::size_t pixels = width * numbers[at + 1];
    if (at + 2 + pixels > numbers.size())
      break;
    icons[static_cast<int>(width)].assign(numbers.begin() + static_cast<long>(at) + 2,
                                          numbers.begin() + static_cast<long>(at + 2 + pixels));
    at += 2 + pixels;
  }
  return icons;
}

// The window carries the program's own icon, large and small: the pictures
// that went into the program's icon resource at 32 and 16 pixels.
TEST_F(WineWindowIdentity, CarriesTheProgramsIconLargeAndSmall) {
  Open(96);
  const auto icons = WindowIcons(test::RunProgram("/usr/bin/xprop", {"-id", window, "-notype", "32c", "_NET_WM_ICON"},
                                                  Environment()));
  for (const int size : {32, 16}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(icons.count(size), 1u) << "no icon of that size";
    // The picture as RGBA bytes.
    const test::TProcessResult picture = test::RunProgram(
        "/usr/bin/convert", {Setting("LAUNCHER_ICON_PICTURES") + "/icon-" + std::to_string(size) + ".png", "-depth",
                             "8", "rgba:-"},
        {});
    ASSERT_EQ(picture.Output.size(), static_cast<std::size_t>(size * size * 4)) << picture.Errors;
    int worst = 0;
    for (std::size_t i = 0; i < icons.at(size).size(); ++i) {
      const std::uint32_t argb = icons.at(size)[i];
      const auto expected = [&](std::size_t channel) { return static_cast<unsigned char>(picture.Output[i * 4 + channel]); };
      const int alpha = static_cast<int>(argb >> 24);
      worst = std::max(worst, std::abs(alpha - expected(3)));
      if (expected(3) == 0)
        continue;
      for (const auto& [shift, channel] : {std::pair{16, 0u}, std::pair{8, 1u}, std::pair{0, 2u}})
        worst = std::max(worst, std::abs(static_cast<int>((argb >> shift) & 0xFF) - expected(channel)));
    }
    EXPECT_LE(worst, 2) << "the window's icon is not the program's";
  }
}

// Libraries planted under the names of Windows' own in the game's folder and
// the working folder, with Wine told to prefer such a native copy to its
// own: the launcher loads none of them, on the direct path or in the dialog.
// (By default Wine loads its own builtin libraries wherever a copy lies, which
// hides the fault; Windows looks in the program's folder first for any
// library that is not one of its KnownDLLs.)
class WinePlantedLibraries : public WineTest {
protected:
  fs::path planted = root.Path() / "planted";

  void SetUp() override {
    WineTest::SetUp();
    for (const char* name : {"version", "uxtheme", "dwmapi", "winmm", "cryptbase", "propsys"})
      for (const fs::path& folder : {game, work})
        fs::copy_file(Setting("PLANTED_LIBRARY"), folder / (std::string(name) + ".dll"));
    test::WriteBytes(settings.string(), Stored);
  }

  TEnvironment Planting() const {
    return {{"WINEDLLOVERRIDES", "version,uxtheme,dwmapi,winmm,cryptbase,propsys=n,b"},
            {"PLANTED_LIBRARY_REPORT", WindowsPath(planted)}};
  }
  std::string Loaded() const { return fs::exists(planted) ? test::ReadBytes(planted.string()) : ""; }
};

// The planted copy is what a program gets that does not restrict the search.
TEST_F(WinePlantedLibraries, AreLoadedByAProgramThatLooksInItsOwnFolder) {
  fs::copy_file(Setting("WINDOW_PROBE_EXE"), game / "probe.exe");
  const test::TProcessResult probe =
      RunWindowsProgram({(game / "probe.exe").string(), "--load", "version.dll"}, Planting());
  EXPECT_EQ(probe.Output, "loaded\r\n");
  EXPECT_EQ(Loaded(), WindowsPath(game / "version.dll") + "\n");
}

// A library planted in the working folder under a name that is no system
// library's (so that no system folder holds it first): a program that does
// not restrict the search loads it; the launcher's restriction keeps it out.
// What Wine cannot show: the fallback of a Windows 7 without
// SetDefaultDllDirectories, SetDllDirectoryW(L""), which Windows documents
// as taking the working folder out of the search; Wine's leaves it in.
TEST_F(WinePlantedLibraries, InTheWorkingFolderAreKeptOutByTheRestriction) {
  fs::copy_file(Setting("PLANTED_LIBRARY"), work / "tavelune-planted.dll");
  const auto load = [this](const std::string& how) {
    return test::RunProgram("/usr/bin/env",
                            {"-C", work.string(), Setting("WINE_RUN"), Setting("WINDOW_PROBE_EXE"), how,
                             "tavelune-planted.dll"},
                            Environment(Planting()), Patience())
        .Output;
  };
  EXPECT_EQ(load("--load"), "loaded\r\n");
  EXPECT_EQ(load("--load-restricted"), "not loaded\r\n");
}

TEST_F(WinePlantedLibraries, AreNotLoadedOnTheDirectPath) {
  auto launcher = StartIn(game, {}, Planting());
  EXPECT_EQ(launcher->Wait(Patience()), 0) << launcher->Errors();
  EXPECT_FALSE(GameReport().empty()) << "the game did not start";
  EXPECT_EQ(Loaded(), "");
}

TEST_F(WinePlantedLibraries, AreNotLoadedByTheDialog) {
  auto launcher = StartIn(game, {"-options"}, Planting());
  const std::string window = WaitForWindow(launcher.get(), "^Launch Tavelune!$");
  ASSERT_FALSE(window.empty()) << "no dialog; " << launcher->Errors();
  Press(window, {"Return"});
  EXPECT_EQ(launcher->Wait(Patience()), 0);
  EXPECT_EQ(test::ReadBytes(settings.string()), Saved);
  EXPECT_EQ(Loaded(), "");
}

// The dialog's own tests of what only a program of its own can make happen
// (tests/win32/LaunchOmbrelDialogTest.cpp), run on this suite's display.
using WineDialogInProcess = WineTest;

TEST_F(WineDialogInProcess, PassesItsTests) {
  const test::TProcessResult result = RunWindowsProgram({Setting("DIALOG_TESTS_EXE")});
  EXPECT_EQ(result.ExitCode, 0) << result.Output << result.Errors;
  // It ran tests, and all of them passed, however many its file holds.
  EXPECT_TRUE(std::regex_search(result.Output, std::regex(R"(\[  PASSED  \] [1-9][0-9]* tests?\.)")))
      << result.Output;
  EXPECT_EQ(result.Output.find("FAILED"), std::string::npos) << result.Output;
}

} // namespace
