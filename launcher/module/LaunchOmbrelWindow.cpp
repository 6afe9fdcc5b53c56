/*
 * Builds the options dialog from Qt widgets and ties it to TLaunchOmbrelForm, which holds the
 * behaviour. The constructor fills in missing hooks, places the widgets, wraps five of them in
 * adapters and then runs FormCreate to load the settings into them. Button clicks, creation and
 * destruction go through Handle, which turns a handler's error into a message. Closing the window
 * only asks for termination; the destructor runs FormDestroy, where the form may save, while the
 * widgets still exist.
 */
#include "LaunchOmbrelWindow.h"

#include "Exceptions.h"
#include "Resolutions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QUrl>

#include <new>

namespace {

// Adapts a combo box without owning it. Text crosses between the form's byte strings and QString
// in the local 8-bit encoding, both ways.
class TQtList : public TListControl {
public:
  explicit TQtList(QComboBox* box) : FBox(box) {}
  int ItemIndex() const override { return FBox->currentIndex(); }
  void SetItemIndex(int index) override { FBox->setCurrentIndex(index); }
  int IndexOfText(std::string_view text) const override {
    // A fixed-string match compares whole texts, ignoring letter case.
    return FBox->findText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                          Qt::MatchFixedString);
  }
  // With no row selected this is empty, which the form's StrToInt refuses, so a save then fails
  // with EConvertError before anything is written.
  std::string Text() const override { return FBox->currentText().toLocal8Bit().toStdString(); }

private:
  QComboBox* FBox;
};

class TQtTrackBar : public TTrackBarControl {
public:
  explicit TQtTrackBar(QSlider* slider) : FSlider(slider) {}
  int Position() const override { return FSlider->value(); }
  // QSlider clamps the value to its range, 1 to 9 in this dialog: a stored 0 shows as 1, and a
  // later save writes what is shown.
  void SetPosition(int position) override { FSlider->setValue(position); }

private:
  QSlider* FSlider;
};

class TQtCheckBox : public TCheckBoxControl {
public:
  explicit TQtCheckBox(QCheckBox* box) : FBox(box) {}
  bool Checked() const override { return FBox->isChecked(); }
  void SetChecked(bool checked) override { FBox->setChecked(checked); }

private:
  QCheckBox* FBox;
};

// Creates a child widget at a place relative to parent. The parent owns it and deletes it, so the
// pointers kept to it are never deleted by hand.
template <class Control>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new Control(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

QComboBox* PlaceList(QWidget* parent, const char* name, int top, const QStringList& items) {
  auto* list = Place<QComboBox>(parent, name, 8, top, 235, 21);
  list->setEditable(false);
  list->addItems(items);
  // Adding items to an empty combo box makes Qt select the first one, so the selection is cleared
  // after addItems, not before.
  list->setCurrentIndex(-1);
  return list;
}

// A label that sizes itself to its text, and names the control it labels.
QLabel* PlaceLabel(QWidget* parent, const char* name, int top, const char* text, QWidget* buddy) {
  auto* label = Place<QLabel>(parent, name, 8, top, 0, 13);
  label->setText(QString::fromLatin1(text));
  label->setBuddy(buddy);
  // The width of 0 given above is a placeholder: adjustSize takes the width from the text, and so
  // must follow setText. It may change the height too, which the next line puts back to 13.
  label->adjustSize();
  label->resize(label->width(), 13);
  return label;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, int left, const char* text) {
  auto* button = Place<QPushButton>(parent, name, left, 240, 75, 25);
  button->setText(QString::fromLatin1(text));
  // Outside a QDialog nothing is a default button; Enter presses the
  // button that has the focus, and only that one.
  button->setAutoDefault(true);
  button->setDefault(false);
  return button;
}

} // namespace

// Holds the adapters that the form works through. It copies the window's widget pointers, so it
// can be built only once those five widgets exist, and Bind hands out references into it, so it
// must stay alive while the form uses them.
class TLaunchOmbrelWindow::TControls {
public:
  explicit TControls(TLaunchOmbrelWindow& window)
      : ScreenResolution(window.ScreenResolutionComboBox), ColourDepth(window.ColourDepthComboBox),
        RefreshFrequency(window.RefreshFrequencyComboBox), Joystick(window.JoysticTrackBar),
        RunLauncher(window.RunLauncherCheckBox) {}

  TLaunchOmbrelControls Bind() {
    return {ScreenResolution, ColourDepth, RefreshFrequency, Joystick, RunLauncher};
  }

private:
  TQtList ScreenResolution;
  TQtList ColourDepth;
  TQtList RefreshFrequency;
  TQtTrackBar Joystick;
  TQtCheckBox RunLauncher;
};

class TLaunchOmbrelWindow::TApplication : public TDialogApplication {
public:
  // Keeps a reference to the window's own hook, not a copy, so the hook must be set before use and
  // outlive this object.
  explicit TApplication(const std::function<void()>& terminate) : FTerminate(terminate) {}
  void Terminate() override { FTerminate(); }
  void OpenUrl(const std::string& url) override {
    // Strict mode takes the address as PurchasePageUrl encoded it and does not try to repair a
    // malformed one.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  }

private:
  const std::function<void()>& FTerminate;
};

TLaunchOmbrelWindow::TLaunchOmbrelWindow(THooks hooks) : FHooks(std::move(hooks)) {
  // Both hooks get their defaults before anything else, because FormCreate at the end of this
  // constructor may already report an error.
  if (!FHooks.ShowError)
    FHooks.ShowError = [this](const std::string& text) {
      // While the window is hidden, as during construction and destruction, the box has no parent
      // and stands on its own.
      QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                      QString::fromLocal8Bit(text), QMessageBox::Ok, isVisible() ? this : nullptr);
      box.exec();
    };
  if (!FHooks.Terminate)
    FHooks.Terminate = [] { QCoreApplication::quit(); };

  setObjectName(QStringLiteral("LaunchOmbrelForm"));
  setWindowTitle(QStringLiteral("Launch Tavelune!"));
  // CustomizeWindowHint drops the default decorations, leaving the listed ones: a title, a system
  // menu and a close button, with no minimise or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The widgets are placed at fixed coordinates with no layout, so the window must not be resized.
  setFixedSize(267, 273);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8);
  setFont(font);
  QPalette face = palette();
  // Paints the window in the button colour of the user's palette; the role is changed on a copy,
  // which is then set back.
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);

  CloseButton = PlaceButton(this, "CloseButton", 184, "Close");
  BuyButton = PlaceButton(this, "BuyButton", 103, "Buy");
  LaunchButton = PlaceButton(this, "LaunchButton", 8, "Launch!");

  VideoOptionsGroupBox = Place<QGroupBox>(this, "VideoOptionsGroupBox", 8, 8, 251, 145);
  VideoOptionsGroupBox->setTitle(QStringLiteral("Video Options"));
  // The caption sits on the frame's top line, as a desktop group box draws
  // it, so that the labels inside start clear of the frame.
  VideoOptionsGroupBox->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; }"));
  // The rows go in table order, so a list index is also an index into Resolutions.
  // ResolutionFromIndex and IndexFromResolutionCode rely on this; sorting or filtering the list
  // would save the wrong resolution.
  QStringList resolutions;
  for (const TResolution& row : Resolutions)
    resolutions << QString::fromLatin1(row.Text.data(), static_cast<qsizetype>(row.Text.size()));
  ScreenResolutionComboBox =
      PlaceList(VideoOptionsGroupBox, "ScreenResolutionComboBox", 30, resolutions);
  // Row 6 is "1280 X 1024". It remains selected if FormCreate's load fails; a complete load
  // replaces it, with -1 when the stored code is in no row.
  ScreenResolutionComboBox->setCurrentIndex(6);
  ScreenResolutionLabel = PlaceLabel(VideoOptionsGroupBox, "ScreenResolutionLabel", 16,
                                     "Screen Resolution:", ScreenResolutionComboBox);
  // The form looks stored numbers up by their decimal text, so items must be plain numbers: a
  // stored 16 selects row 1, and a stored 24 selects nothing.
  ColourDepthComboBox = PlaceList(VideoOptionsGroupBox, "ColourDepthComboBox", 70, {"8", "16", "32"});
  ColourDepthLabel = PlaceLabel(VideoOptionsGroupBox, "ColourDepthLabel", 56, "Colour Depth:",
                                ColourDepthComboBox);
  RefreshFrequencyComboBox = PlaceList(VideoOptionsGroupBox, "RefreshFrequencyComboBox", 110,
                                       {"60", "70", "72", "75", "85"});
  RefreshFrequencyLabel = PlaceLabel(VideoOptionsGroupBox, "RefreshFrequencyLabel", 96,
                                     "Refresh Frequency:", RefreshFrequencyComboBox);

  JoysticTrackBar = Place<QSlider>(this, "JoysticTrackBar", 8, 178, 251, 33);
  JoysticTrackBar->setOrientation(Qt::Horizontal);
  JoysticTrackBar->setRange(1, 9);
  // A starting value until FormCreate loads the stored one. The range is set first, since setValue
  // clamps to the range in force.
  JoysticTrackBar->setValue(9);
  JoysticTrackBar->setSingleStep(1);
  JoysticTrackBar->setPageStep(2);
  JoysticTrackBar->setTickPosition(QSlider::TicksBelow);
  JoysticTrackBar->setTickInterval(1);
  JoysticLabel = Place<QLabel>(this, "JoysticLabel", 8, 159, 251, 13);
  JoysticLabel->setText(QStringLiteral("Joystick sensitivity:"));
  JoysticLabel->setBuddy(JoysticTrackBar);

  RunLauncherCheckBox = Place<QCheckBox>(this, "RunLauncherCheckBox", 8, 217, 251, 17);
  RunLauncherCheckBox->setText(QStringLiteral("Run launcher next time"));

  // Tab visits the buttons, the lists, the track bar and the check box, and
  // wraps round to Close.
  QWidget* order[] = {CloseButton,         BuyButton,           LaunchButton,
                      ScreenResolutionComboBox, ColourDepthComboBox, RefreshFrequencyComboBox,
                      JoysticTrackBar,     RunLauncherCheckBox};
  // Eight widgets give seven links; the bound i + 1 keeps order[i + 1] inside the array.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  // Clicks go through Handle, so that a handler's error is shown and does not reach Qt's event
  // loop. Passing this as the context ends the connection with the window.
  connect(LaunchButton, &QPushButton::clicked, this, [this] { Handle(&TLaunchOmbrelForm::LaunchButtonClick); });
  connect(BuyButton, &QPushButton::clicked, this, [this] { Handle(&TLaunchOmbrelForm::BuyButtonClick); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { Handle(&TLaunchOmbrelForm::CloseButtonClick); });

  // The order matters: the form takes references to the adapters and the application, and
  // FormCreate writes to the widgets through them. If loading fails, the error is shown and the
  // window is still built.
  FControls = std::make_unique<TControls>(*this);
  FApplication = std::make_unique<TApplication>(FHooks.Terminate);
  FForm = std::make_unique<TLaunchOmbrelForm>(FControls->Bind(), *FApplication);
  Handle(&TLaunchOmbrelForm::FormCreate);
}

TLaunchOmbrelWindow::~TLaunchOmbrelWindow() {
  // Hidden first, so that an error box raised by the save has no half-destroyed window as its
  // parent. The child widgets are deleted later, by QWidget's destructor, so FormDestroy can still
  // read the player's choices from them.
  hide();
  Handle(&TLaunchOmbrelForm::FormDestroy);
}

void TLaunchOmbrelWindow::ShowCentred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available geometry leaves out task bars and the like. For an area of 1920 by 1040 at 0,0
    // the centre is 959,519; less 133,136, half of 267 by 273, the window goes to 826,383. With no
    // primary screen the window is not moved.
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  CloseButton->setFocus(Qt::ActiveWindowFocusReason);
}

// Gives Close the focus each time the window becomes active, also on return from another program,
// whichever control had it before. The event still goes to QWidget for its usual handling.
bool TLaunchOmbrelWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate)
    CloseButton->setFocus(Qt::ActiveWindowFocusReason);
  return QWidget::event(event);
}

void TLaunchOmbrelWindow::closeEvent(QCloseEvent* event) {
  // The close box ends the program like Close; the destruction saves.
  event->accept();
  FHooks.Terminate();
}

// Runs one of the form's handlers by member pointer; FForm must exist by then. An error ends that
// handler alone and the dialog carries on. bad_alloc comes before std::exception, its base, so
// that it gets its own wording.
void TLaunchOmbrelWindow::Handle(void (TLaunchOmbrelForm::*handler)()) {
  try {
    ((*FForm).*handler)();
  } catch (const Exception& error) {
    ShowError(StandardReportText(error.Message()));
  } catch (const std::bad_alloc&) {
    ShowError(StandardReportText("Out of memory"));
  } catch (const std::exception& error) {
    ShowError(StandardReportText(error.what()));
  }
}

void TLaunchOmbrelWindow::ShowError(const std::string& text) {
  // No exception may leave a handler into Qt's event loop, the report's own
  // included.
  try {
    FHooks.ShowError(text);
  } catch (...) {
  }
}
