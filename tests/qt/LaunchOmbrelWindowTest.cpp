// The options dialog in-process, under Qt's offscreen platform, with real
// settings files in a temporary folder and a real stand-in game.

#include "game/GameConsts.h"
#include "launcher/qt/LaunchOmbrelWindow.h"
#include "tests/posix/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <optional>

namespace {

using namespace std::string_literals;

// Receives the addresses the dialog asks the desktop to open.
class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  // The addresses in the order they came, kept as text so that a test can count them after the
  // catcher is unregistered.
  std::vector<std::string> Opened;
public slots:
  // Has to be a slot taking a QUrl, because QDesktopServices finds it by the name "Open" through
  // the meta-object and not through a C++ call.
  void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

using test::SettingsFile;

// Gives each test its own folder and settings path, and takes the dialog's two hooks into plain
// members. The hooks capture this fixture, so a window must be gone before the fixture is; the
// tests keep it in a local of the test body for that.
class Dialog : public testing::Test {
protected:
  // Declared first, since the two paths below are built from it while the fixture is constructed.
  test::TTempFolder folder;
  // Just a path: the file doesn't exist until a test writes it, and a test that skips this gets a
  // failed load.
  std::string settings = folder.File("GameCfg.cfg");
  std::string gameReport = folder.File("game-report");
  std::vector<std::string> errors;
  // The hook counts instead of ending the process, so a test can go on to inspect the window after
  // Close or Launch!.
  int terminations = 0;
  // Set before any window opens, so that a game started by the dialog inherits the path that
  // GameStarted watches.
  test::TScopedEnv reportEnv{"GAME_REPORT", gameReport};

  // Builds the window without showing it. The settings are loaded during construction, so errors
  // and the controls can be checked as soon as this returns.
  std::unique_ptr<TLaunchOmbrelWindow> Open() {
    return std::make_unique<TLaunchOmbrelWindow>(
        settings, TLaunchOmbrelWindow::THooks{[this](const std::string& text) { errors.push_back(text); },
                                              [this] { ++terminations; }});
  }

  // For tests that need the keyboard focus: QApplication::focusWidget() is null until a window of
  // the program is active. The wait is an EXPECT because ASSERT macros can't be used in a function
  // that returns a value.
  std::unique_ptr<TLaunchOmbrelWindow> OpenShown() {
    auto window = Open();
    window->ShowCentred();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
  }

  // The default is short because a test that expects no game has to sit through the whole wait;
  // one that expects the game passes a longer limit.
  bool GameStarted(double seconds = 0.3) { return test::WaitForFile(gameReport, seconds); }
};

TEST_F(Dialog, ControlsAreLaidOutAsDesigned) {
  // In order: width, height, colour depth, refresh frequency, a value that goes with the
  // resolution (44 here, 47 for 1024 X 768), slider position and the run-launcher flag.
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  const auto window = Open();
  EXPECT_EQ(window->objectName(), "LaunchOmbrelForm");
  EXPECT_EQ(window->windowTitle(), "Launch Tavelune!");
  EXPECT_EQ(window->size(), QSize(267, 273));
  // Equal limits are what keep the user from resizing the dialog.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // The three hints are combined first, so a single one of them being set fails the check.
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(window->font().pointSizeF(), 8.0);

  // One expected control; a null text means that the control has no caption to compare.
  struct Row {
    const char* name;
    const char* parent;
    QRect geometry; // a width of 0: sized to its text
    const char* text;
  };
  // Positions are relative to the parent. The resolution list at (8, 30) in a group box at (8, 8)
  // therefore stands at (16, 38) in the dialog.
  const std::vector<Row> rows = {
      {"VideoOptionsGroupBox", "LaunchOmbrelForm", {8, 8, 251, 145}, "Video Options"},
      {"ScreenResolutionLabel", "VideoOptionsGroupBox", {8, 16, 0, 13}, "Screen Resolution:"},
      {"ScreenResolutionComboBox", "VideoOptionsGroupBox", {8, 30, 235, 21}, nullptr},
      {"ColourDepthLabel", "VideoOptionsGroupBox", {8, 56, 0, 13}, "Colour Depth:"},
      {"ColourDepthComboBox", "VideoOptionsGroupBox", {8, 70, 235, 21}, nullptr},
      {"RefreshFrequencyLabel", "VideoOptionsGroupBox", {8, 96, 0, 13}, "Refresh Frequency:"},
      {"RefreshFrequencyComboBox", "VideoOptionsGroupBox", {8, 110, 235, 21}, nullptr},
      {"JoysticLabel", "LaunchOmbrelForm", {8, 159, 251, 13}, "Joystick sensitivity:"},
      {"JoysticTrackBar", "LaunchOmbrelForm", {8, 178, 251, 33}, nullptr},
      {"RunLauncherCheckBox", "LaunchOmbrelForm", {8, 217, 251, 17}, "Run launcher next time"},
      {"LaunchButton", "LaunchOmbrelForm", {8, 240, 75, 25}, "Launch!"},
      {"BuyButton", "LaunchOmbrelForm", {103, 240, 75, 25}, "Buy"},
      {"CloseButton", "LaunchOmbrelForm", {184, 240, 75, 25}, "Close"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto* control = window->findChild<QWidget*>(row.name);
    // Ends the test here, as the lines below dereference the control.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), row.parent);
    // A label sized to its text has no fixed width, since that depends on the font found on the
    // machine. Its corner and height are still exact, and the width must hold the whole text.
    if (row.geometry.width() == 0) {
      EXPECT_EQ(control->pos(), row.geometry.topLeft());
      EXPECT_EQ(control->height(), 13);
      const auto* label = qobject_cast<const QLabel*>(control);
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    } else {
      EXPECT_EQ(control->geometry(), row.geometry);
    }
    if (row.text == nullptr)
      continue;
    // QAbstractButton covers the push buttons and the check box alike. A control of none of these
    // classes leaves the text empty, which then fails against the row.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(control))
      text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
      text = button->text();
    else if (const auto* box = qobject_cast<const QGroupBox*>(control))
      text = box->title();
    EXPECT_EQ(text, row.text);
  }

  // Reads the entries in index order, so the comparisons below check the order too; other tests
  // select by index and rely on it.
  const auto items = [](const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
      texts << box->itemText(i);
    return texts;
  };
  EXPECT_EQ(items(window->ScreenResolutionComboBox),
            QStringList({"640 X 480", "800 X 600", "1024 X 768", "1152 X 864", "1280 X 720",
                         "1280 X 960", "1280 X 1024"}));
  EXPECT_EQ(items(window->ColourDepthComboBox), QStringList({"8", "16", "32"}));
  EXPECT_EQ(items(window->RefreshFrequencyComboBox), QStringList({"60", "70", "72", "75", "85"}));
  for (const QComboBox* box : {window->ScreenResolutionComboBox, window->ColourDepthComboBox,
                               window->RefreshFrequencyComboBox})
    EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(window->JoysticTrackBar->minimum(), 1);
  EXPECT_EQ(window->JoysticTrackBar->maximum(), 9);
  EXPECT_NE(window->JoysticTrackBar->tickPosition(), QSlider::NoTicks);
  // The arrow keys step by one, Page Up and Page Down by two.
  const int stored = window->JoysticTrackBar->value();
  // The stored position is 5, so the keys should give 3 and then 2. Both lie above the minimum of
  // 1, where clamping could hide a wrong step.
  QTest::keyClick(window->JoysticTrackBar, Qt::Key_PageDown);
  EXPECT_EQ(window->JoysticTrackBar->value(), stored - 2);
  QTest::keyClick(window->JoysticTrackBar, Qt::Key_Left);
  EXPECT_EQ(window->JoysticTrackBar->value(), stored - 3);
  // The buddy link is also what Qt's accessibility support uses to relate a label to its list,
  // which the screen reader test depends on.
  EXPECT_EQ(window->ScreenResolutionLabel->buddy(), window->ScreenResolutionComboBox);
  EXPECT_EQ(window->ColourDepthLabel->buddy(), window->ColourDepthComboBox);
  EXPECT_EQ(window->RefreshFrequencyLabel->buddy(), window->RefreshFrequencyComboBox);
  EXPECT_TRUE(errors.empty());
}

// A load that fails is reported before the dialog shows, and the controls
// keep their designed state.
// Whatever the desktop's font, every control has the dialog's own, and no
// label is lower than its text.
// A screen reader hears a dialog, each list named by its label with the
// text it shows (after a change too), and the slider with its range.
TEST_F(Dialog, AScreenReaderHearsADialogAndEachControlsNameAndValue) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 16, 70, 44, 5, 0}));
  const auto window = Open();
  // Qt keeps ownership of the interface it returns, so nothing here deletes it.
  const QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), "Launch Tavelune!");
  struct Row {
    QComboBox* list;
    const char* name;
    const char* value;
  };
  for (const Row& row : {Row{window->ScreenResolutionComboBox, "Screen Resolution:", "1280 X 720"},
                         Row{window->ColourDepthComboBox, "Colour Depth:", "16"},
                         Row{window->RefreshFrequencyComboBox, "Refresh Frequency:", "70"}}) {
    const QAccessibleInterface* list = QAccessible::queryAccessibleInterface(row.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    // The name is the label's (a relation, on Linux; the list's own name
    // there is its text), and then the group box's.
    std::string labels;
    // Joins the names of all related labels in the order Qt reports them, giving "Screen
    // Resolution:, Video Options" for the first list.
    for (const auto& [label, relation] : list->relations(QAccessible::Label))
      labels += (labels.empty() ? "" : ", ") + label->text(QAccessible::Name).toStdString();
    EXPECT_EQ(labels, row.name + ", Video Options"s);
    EXPECT_EQ(list->text(QAccessible::Description).toStdString(), row.value);
  }
  // Index 2 is "1024 X 768". The description is asked for again after the change, so a text fixed
  // when the dialog opened would fail.
  window->ScreenResolutionComboBox->setCurrentIndex(2);
  EXPECT_EQ(
      QAccessible::queryAccessibleInterface(window->ScreenResolutionComboBox)->text(QAccessible::Description).toStdString(),
      "1024 X 768");
  QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(window->JoysticTrackBar);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->text(QAccessible::Name).toStdString(), "Joystick sensitivity:");
  // The value interface is null for a control without a range, and the next three lines
  // dereference it.
  ASSERT_NE(slider->valueInterface(), nullptr);
  EXPECT_EQ(slider->valueInterface()->minimumValue().toInt(), 1);
  EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 9);
  EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 5);
}

TEST_F(Dialog, EveryControlHasTheDialogsFontAndNoLabelClipsItsText) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  // The font belongs to the application that all tests in this program share, so it is kept here
  // and put back at the end.
  const QFont desktop = QApplication::font();
  // 8 is the dialog's own size; 9 and 12 show whether a control still follows the application's
  // font instead. Each size gets a fresh window, made after the font is set.
  for (const int points : {8, 9, 12}) {
    SCOPED_TRACE(std::to_string(points) + " pt application font");
    QFont font = desktop;
    font.setPointSize(points);
    QApplication::setFont(font);
    const auto window = OpenShown();
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (control->objectName().isEmpty())
        continue; // a part of a control, such as a list's popup
      // The font drawn with, as the font system matched it.
      const auto used = [](const QWidget* widget) {
        // QFontInfo describes the font that was really matched, whereas QFont holds just the
        // request. Two different requests that end in the same font count as equal.
        const QFontInfo info(widget->font());
        return info.family().toStdString() + " " + std::to_string(info.pointSizeF()) + " " +
               std::to_string(info.weight());
      };
      EXPECT_EQ(used(control), used(window.get())) << control->objectName().toStdString();
    }
    // Compares with the height of a full line in the label's own font, so letters with descenders
    // fit as well.
    for (QLabel* label : window->findChildren<QLabel*>())
      EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << label->objectName().toStdString();
  }
  QApplication::setFont(desktop);
}

// WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    // Undoes the sRGB encoding of one channel, given from 0 to 1: a straight line near black and a
    // power curve above it. The weights below apply to linear light and would be wrong on encoded
    // values.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The group box's frame stands out from the dialog's face in the default
// palette and in a dark one.
TEST_F(Dialog, TheGroupBoxFrameIsVisibleInALightAndADarkPalette) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  // Shared by the whole program like the font, and restored after the loop.
  const QPalette desktop = QApplication::palette();
  // A palette made from one colour uses it for the window face too. Its luminance is about 0.036,
  // so even a black frame would reach just 0.086 / 0.05, about 1.7: in this palette the frame has
  // to be lighter than the face to pass.
  QPalette dark(QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, Qt::white);
  for (const QPalette& palette : {desktop, dark}) {
    QApplication::setPalette(palette);
    const auto window = OpenShown();
    QGroupBox* group = window->VideoOptionsGroupBox;
    const QImage image = group->grab().toImage();
    const QColor face = window->palette().color(QPalette::Window);
    // The leftmost column, half way down, is clear of the title and the corners, so it shows the
    // frame alone.
    const QColor frame = image.pixelColor(0, image.height() / 2);
    SCOPED_TRACE("face " + face.name().toStdString() + ", frame " + frame.name().toStdString());
    EXPECT_GE(Contrast(frame, face), 2.0);
    // Column 2 must already be the face, which leaves the frame two pixels at most.
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), face) << "the frame is more than a line";
  }
  QApplication::setPalette(desktop);
}

TEST_F(Dialog, AFailedLoadIsReportedAndShowsTheDesignedState) {
  // No settings file was written, so the load in the constructor fails.
  const auto window = Open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot open file \"" + settings + "\". No such file or directory.");
  // The error is already in the list while the window is still hidden, which shows that the report
  // comes first.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->ScreenResolutionComboBox->currentText(), "1280 X 1024");
  // An index of -1 means that no item is selected, unlike the resolution list, which starts on its
  // last item.
  EXPECT_EQ(window->ColourDepthComboBox->currentIndex(), -1);
  EXPECT_EQ(window->ColourDepthComboBox->currentText(), "");
  EXPECT_EQ(window->RefreshFrequencyComboBox->currentIndex(), -1);
  EXPECT_EQ(window->JoysticTrackBar->value(), 9);
  EXPECT_FALSE(window->RunLauncherCheckBox->isChecked());
}

TEST_F(Dialog, TabVisitsTheControlsInOrderAndWraps) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  const auto window = OpenShown();
  // The Close button stands at both ends, so the last step checks the wrap: nine entries, eight
  // presses.
  const std::vector<QWidget*> order = {
      window->CloseButton,         window->BuyButton,           window->LaunchButton,
      window->ScreenResolutionComboBox, window->ColourDepthComboBox, window->RefreshFrequencyComboBox,
      window->JoysticTrackBar,     window->RunLauncherCheckBox, window->CloseButton};
  EXPECT_EQ(QApplication::focusWidget(), window->CloseButton);
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i << " Tab presses";
  }
  // The focus is on the last entry when this starts. The condition lowers i before the body runs,
  // so i goes from 7 down to 0 and the unsigned index never wraps inside the loop.
  for (std::size_t i = order.size() - 1; i-- > 0;) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "going back to " << i;
  }
}

// As after a box of the dialog's own: the focus comes back where it was.
TEST_F(Dialog, FocusStaysWhereItWasWhenTheDialogIsActivatedAgain) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  const auto window = OpenShown();
  // Not the Close button, which has the focus when the dialog opens: a dialog that went back to
  // its first control on activation would otherwise pass.
  window->RunLauncherCheckBox->setFocus();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  // Waits until the other window is really active, since without that the dialog would never have
  // lost the activation it is to regain.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), window->RunLauncherCheckBox);
}

// One key press on one focused control, with the full set of effects expected of it; zeros and
// false are checked as strictly as the rest.
struct KeyCase {
  const char* name;
  const char* focus; // the control that has the focus
  Qt::Key key;
  int terminations;
  bool gameStarted;
  std::size_t urlsOpened;
};

class DialogKeys : public Dialog, public testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, EnterPressesOnlyTheFocusedButtonAndEscapeNothing) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  TUrlCatcher catcher;
  // Sends https addresses to the catcher, so that pressing Buy opens no browser on the machine
  // that runs the tests.
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  const auto window = OpenShown();
  auto* target = window->findChild<QWidget*>(GetParam().focus);
  target->setFocus();
  // A key sent to a control without the focus would prove nothing about the focused one, so the
  // test stops here if the focus didn't move.
  ASSERT_EQ(QApplication::focusWidget(), target);
  QTest::keyClick(target, GetParam().key);
  // The handler is global and the catcher is a local, so it is unregistered as soon as the key has
  // been handled.
  QDesktopServices::unsetUrlHandler("https");

  EXPECT_EQ(terminations, GetParam().terminations);
  EXPECT_EQ(GameStarted(GetParam().gameStarted ? 5 : 0.3), GetParam().gameStarted);
  EXPECT_EQ(catcher.Opened.size(), GetParam().urlsOpened);
  // Holds for the Close button as well, because the termination hook just counts; for Escape it
  // shows that QDialog's usual closing doesn't happen.
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(errors.empty());
}

// Return and the keypad's Enter are separate keys in Qt, hence two cases for Close. Launch! is the
// one case with two effects: the game starts and the program ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogKeys,
    testing::Values(KeyCase{"EnterOnClose", "CloseButton", Qt::Key_Return, 1, false, 0},
                    KeyCase{"KeypadEnterOnClose", "CloseButton", Qt::Key_Enter, 1, false, 0},
                    KeyCase{"EnterOnBuy", "BuyButton", Qt::Key_Return, 0, false, 1},
                    KeyCase{"EnterOnLaunch", "LaunchButton", Qt::Key_Return, 1, true, 0},
                    KeyCase{"EnterOnAList", "ColourDepthComboBox", Qt::Key_Return, 0, false, 0},
                    KeyCase{"EnterOnTheTrackBar", "JoysticTrackBar", Qt::Key_Return, 0, false, 0},
                    KeyCase{"EnterOnTheCheckBox", "RunLauncherCheckBox", Qt::Key_Return, 0, false, 0},
                    KeyCase{"EscapeOnClose", "CloseButton", Qt::Key_Escape, 0, false, 0},
                    KeyCase{"EscapeOnAList", "ScreenResolutionComboBox", Qt::Key_Escape, 0, false, 0}),
    test::CaseName());

TEST_F(Dialog, ShowsTheStoredValuesInEveryControl) {
  // The flag is 2 here, while a save writes 1 for a ticked box: a stored value other than 1 can
  // tick it too.
  test::WriteBytes(settings, SettingsFile({800, 600, 16, 70, 35, 3, 2}));
  const auto window = Open();
  EXPECT_EQ(window->ScreenResolutionComboBox->currentText(), "800 X 600");
  EXPECT_EQ(window->ColourDepthComboBox->currentText(), "16");
  EXPECT_EQ(window->RefreshFrequencyComboBox->currentText(), "70");
  EXPECT_EQ(window->JoysticTrackBar->value(), 3);
  EXPECT_TRUE(window->RunLauncherCheckBox->isChecked());
}

// The two stored numbers, and the text each list should then show.
struct StoredListCase {
  const char* name;
  std::uint8_t depth, refresh;
  const char *depthShown, *refreshShown; // "": no item
};

class StoredList : public Dialog, public testing::WithParamInterface<StoredListCase> {};

// A stored value is looked up by its whole text: one that is only the
// beginning of an item's ("3" of "32", "7" of "70") selects none, so that the
// next save cannot write that item over the player's value.
TEST_P(StoredList, SelectsTheItemOfTheWholeValueOnly) {
  const StoredListCase& c = GetParam();
  // With 1 and 6, for example, the lists hold "16" and "60", and both must stay without a
  // selection.
  test::WriteBytes(settings, SettingsFile({800, 600, c.depth, c.refresh, 35, 3, 0}));
  const auto window = Open();
  EXPECT_EQ(window->ColourDepthComboBox->currentText().toStdString(), c.depthShown);
  EXPECT_EQ(window->RefreshFrequencyComboBox->currentText().toStdString(), c.refreshShown);
}

// The "Listed" case proves that the lookup finds values at all; without it, lists that never
// select anything would pass.
INSTANTIATE_TEST_SUITE_P(Cases, StoredList,
                         testing::Values(StoredListCase{"Listed", 32, 72, "32", "72"},
                                         StoredListCase{"TheBeginningOfAnItem", 3, 7, "", ""},
                                         StoredListCase{"TheBeginningOfTheFirstItem", 1, 6, "", ""}),
                         test::CaseName());

TEST_F(Dialog, LaunchSavesOnceAndStartsTheGameFromTheExecutablesFolder) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  auto window = OpenShown();
  // Two changes made through the controls, so the saved bytes can be told from the ones written
  // above.
  window->ScreenResolutionComboBox->setCurrentIndex(2);
  window->RunLauncherCheckBox->setChecked(true);
  QTest::mouseClick(window->LaunchButton, Qt::LeftButton);
  EXPECT_EQ(terminations, 1);
  EXPECT_TRUE(errors.empty());
  // Read right after the click, so the save has to be finished by then. Resolution, its companion
  // value (44 to 47) and the flag change; depth, refresh frequency and slider keep what was
  // stored.
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile({1024, 768, 32, 60, 47, 5, 1}));
  // The report is read next, so there is no point in going on without it.
  ASSERT_TRUE(GameStarted(5));
  const std::string report = test::ReadBytes(gameReport);
  // The line break is part of the search, so a folder whose path merely begins with the expected
  // one doesn't match.
  EXPECT_NE(report.find("cwd=" + std::filesystem::path(LAUNCHER_TEST_FOLDER).string() + "\n"),
            std::string::npos)
      << report;

  // Destroying the dialog after Launch! saves nothing more.
  std::filesystem::remove(settings);
  // The file was removed just before, so a second save would show itself by creating it again.
  window.reset();
  EXPECT_FALSE(std::filesystem::exists(settings));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Dialog, TheCloseBoxEndsTheProgramAndTheDestructionSaves) {
  test::WriteBytes(settings, SettingsFile({1280, 720, 32, 60, 44, 5, 0}));
  auto window = OpenShown();
  // Differs from the stored 5, so an untouched file can't pass for a saved one.
  window->JoysticTrackBar->setValue(7);
  window->close();
  EXPECT_EQ(terminations, 1);
  // The file is compared once the window is gone; by then the slider's 7 must have replaced the 5
  // and nothing else may have changed.
  window.reset();
  EXPECT_EQ(test::ReadBytes(settings), SettingsFile({1280, 720, 32, 60, 44, 7, 0}));
}

} // namespace

// Replaces GoogleTest's own main, because widgets can't be created before a QApplication exists.
int main(int argc, char** argv) {
  // Read when the QApplication is constructed, so it has to be set before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt wants a runtime folder of the user's own, and without a session's
  // would make one in /tmp and leave it there.
  const test::TTempFolder runtime;
  // Replaces the folder's permissions with full access for the owner and none for others, as Qt
  // expects of a runtime folder.
  std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
  qputenv("XDG_RUNTIME_DIR", runtime.Path().string().c_str());
  int result = 0;
  {
    // Destroyed at the end of this block, while the runtime folder still exists.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}

#include "LaunchOmbrelWindowTest.moc"
