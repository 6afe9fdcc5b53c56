#include "launcher/qt/LaunchOmbrelWindow.h"

#include "launcher/DialogPlacement.h"
#include "launcher/FormDesign.h"
#include "launcher/LastResort.h"
#include "launcher/qt/ErrorBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace {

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
  std::string Text() const override { return FBox->currentText().toLocal8Bit().toStdString(); }

private:
  QComboBox* FBox;
};

class TQtTrackBar : public TTrackBarControl {
public:
  explicit TQtTrackBar(QSlider* slider) : FSlider(slider) {}
  int Position() const override { return FSlider->value(); }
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

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A group box drawn as a desktop dialog draws it: the caption on the frame's
// top line, so that the controls inside start clear of the frame, and the
// frame in a colour of the palette's that stands out from the face in a
// light palette and a dark one alike. (A style sheet would do the drawing,
// but would also keep the controls inside from taking the dialog's font.)
class TFramedGroupBox : public QGroupBox {
public:
  using QGroupBox::QGroupBox;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    painter.setPen(FrameColour(palette()));
    painter.drawRect(0, top, width() - 1, height() - 1 - top);
    const QRect caption(CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPadding,
                        metrics.height());
    painter.fillRect(caption, palette().window());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
  }

private:
  static constexpr int CaptionLeft = 6;
  static constexpr int CaptionPadding = 2;

  // The face's colour a third of the way towards the text's.
  static QColor FrameColour(const QPalette& palette) {
    const QColor face = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const auto mix = [](int from, int to) { return from + (to - from) * 35 / 100; };
    return QColor(mix(face.red(), text.red()), mix(face.green(), text.green()), mix(face.blue(), text.blue()));
  }
};

// The window as a screen reader hears it: a dialog. A top-level QWidget is
// exposed as a "filler", which a reader takes for layout and never
// announces; a QDialog would bring Escape and a default button, which this
// dialog has not.
QAccessibleInterface* DialogAccessible(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<TLaunchOmbrelWindow*>(object))
    return new QAccessibleWidget(window, QAccessible::Dialog);
  return nullptr;
}

// The controls made so far, by their index in the design.
using TPlaced = std::array<QWidget*, design::Controls.size()>;

void SetUpList(QComboBox* list, const design::TItems& items) {
  list->setEditable(false);
  for (const std::string_view item : items.Texts)
    list->addItem(Latin1(item));
  // Qt exposes no selection of a closed list to a screen reader: the text
  // shown is its description too, which the reader says with the list's
  // name when it gets the focus.
  QObject::connect(list, &QComboBox::currentTextChanged, list,
                   [list](const QString& text) { list->setAccessibleDescription(text); });
  // A value stepped with the arrow keys is heard as the focus moving to the
  // list's current item, as an item view announces its current item: the
  // change events Qt sends for a closed list carry nothing a reader can say.
  QObject::connect(list, &QComboBox::currentIndexChanged, list, [list](int current) {
    if (current < 0 || !list->hasFocus() || !QAccessible::isActive())
      return;
    QAccessibleEvent focus(list->view(), QAccessible::Focus);
    focus.setChild(current);
    QAccessible::updateAccessibility(&focus);
  });
  list->setCurrentIndex(items.Selected);
  list->setAccessibleDescription(list->currentText());
}

// One row of the design, made under parent with its name and place.
QWidget* MakeControl(const design::TControl& row, QWidget* parent) {
  QWidget* control = nullptr;
  switch (row.Kind) {
  case design::TKind::Button: control = new QPushButton(parent); break;
  case design::TKind::GroupBox: control = new TFramedGroupBox(parent); break;
  case design::TKind::Label: control = new QLabel(parent); break;
  case design::TKind::List: control = new QComboBox(parent); break;
  case design::TKind::TrackBar: control = new QSlider(parent); break;
  case design::TKind::CheckBox: control = new QCheckBox(parent); break;
  }
  control->setObjectName(Latin1(row.Name));
  control->setGeometry(row.Left, row.Top, row.Width, row.Height);
  switch (row.Kind) {
  case design::TKind::Button: {
    auto* button = static_cast<QPushButton*>(control);
    button->setText(Latin1(row.Text));
    // Outside a QDialog nothing is a default button; Enter presses the
    // button that has the focus, and only that one.
    button->setAutoDefault(true);
    button->setDefault(false);
    break;
  }
  case design::TKind::GroupBox: static_cast<QGroupBox*>(control)->setTitle(Latin1(row.Text)); break;
  case design::TKind::Label: {
    auto* label = static_cast<QLabel*>(control);
    label->setText(Latin1(row.Text));
    if (row.SizedToText)
      label->adjustSize();
    // Never lower than a line of its text, whose descenders would be cut.
    label->resize(label->width(), std::max(row.Height, label->fontMetrics().height()));
    break;
  }
  case design::TKind::List: SetUpList(static_cast<QComboBox*>(control), row.Items); break;
  case design::TKind::TrackBar: {
    auto* slider = static_cast<QSlider*>(control);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(row.Range.Minimum, row.Range.Maximum);
    slider->setValue(row.Range.Position);
    slider->setSingleStep(1);
    slider->setPageStep(row.Range.PageStep);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    break;
  }
  case design::TKind::CheckBox: {
    auto* box = static_cast<QCheckBox*>(control);
    box->setText(Latin1(row.Text));
    box->setChecked(row.Checked);
    break;
  }
  }
  return control;
}

// Every row made, in the design's order: the group box before what it holds.
TPlaced MakeControls(QWidget* form) {
  TPlaced placed{};
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    const design::TControl& row = design::Controls[i];
    QWidget* parent = row.Parent == design::TParent::GroupBox ? placed[design::VideoOptionsGroupBox] : form;
    placed[i] = MakeControl(row, parent);
  }
  for (const auto& [label, control] : design::LabelFor)
    static_cast<QLabel*>(placed[label])->setBuddy(placed[control]);
  for (std::size_t i = 0; i + 1 < design::TabOrder.size(); ++i)
    QWidget::setTabOrder(placed[design::TabOrder[i]], placed[design::TabOrder[i + 1]]);
  return placed;
}

} // namespace

class TLaunchOmbrelWindow::TControls : public TControlAdapters<TQtList, TQtTrackBar, TQtCheckBox> {
public:
  using TControlAdapters::TControlAdapters;
};

class TLaunchOmbrelWindow::TApplication : public TDialogApplication {
public:
  explicit TApplication(const std::function<void()>& terminate) : FTerminate(terminate) {}
  void Terminate() override { FTerminate(); }
  void OpenUrl(const std::string& url) override {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  }
  void ShowErrorBox(const std::string& title, const std::string& text) override {
    RunErrorBox(nullptr, title, text);
  }

private:
  const std::function<void()>& FTerminate;
};

TLaunchOmbrelWindow::TLaunchOmbrelWindow(const std::string& settingsFile, THooks hooks) : FHooks(std::move(hooks)) {
  if (!FHooks.ShowError)
    FHooks.ShowError = [this](const std::string& text) { RunErrorBox(this, ApplicationTitle, text); };
  if (!FHooks.Terminate)
    FHooks.Terminate = [] { QCoreApplication::quit(); };

  static const bool heardAsADialog = (QAccessible::installFactory(DialogAccessible), true);
  (void)heardAsADialog;
  setObjectName(Latin1(design::FormName));
  setWindowTitle(Latin1(design::Caption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(design::ClientWidth, design::ClientHeight);
  // The design's face is not on Linux; its metrics are nearest a sans serif.
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(design::FontPoints);
  setFont(font);
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);

  const TPlaced placed = MakeControls(this);
  // The form's fields, declared in the design's order.
  std::apply(
      [&placed](auto*&... fields) {
        std::size_t index = 0;
        ((fields = qobject_cast<std::remove_reference_t<decltype(fields)>>(placed[index++])), ...);
      },
      std::tie(CloseButton, BuyButton, LaunchButton, VideoOptionsGroupBox, ScreenResolutionComboBox,
               ScreenResolutionLabel, ColourDepthComboBox, ColourDepthLabel, RefreshFrequencyComboBox,
               RefreshFrequencyLabel, JoysticTrackBar, JoysticLabel, RunLauncherCheckBox));
  for (const auto& [button, handler] : ClickHandlers)
    connect(static_cast<QPushButton*>(placed[button]), &QPushButton::clicked, this,
            [this, handler = handler] { RunHandler(handler); });

  FControls = std::make_unique<TControls>(ScreenResolutionComboBox, ColourDepthComboBox, RefreshFrequencyComboBox,
                                          JoysticTrackBar, RunLauncherCheckBox);
  FApplication = std::make_unique<TApplication>(FHooks.Terminate);
  FForm = std::make_unique<TLaunchOmbrelForm>(FControls->Controls(), *FApplication, settingsFile);
  RunHandler(&TLaunchOmbrelForm::FormCreate);
}

TLaunchOmbrelWindow::~TLaunchOmbrelWindow() {
  hide();
  RunHandler(&TLaunchOmbrelForm::FormDestroy);
}

void TLaunchOmbrelWindow::ShowCentred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const TScreenPoint at = DialogPosition({area.x(), area.y(), area.width(), area.height()},
                                           frameGeometry().width(), frameGeometry().height());
    move(at.X, at.Y);
  }
  show();
  CloseButton->setFocus(Qt::ActiveWindowFocusReason);
}

// The focus is on Close when the dialog first becomes active; later, as
// after a box of its own, it comes back to the control that had it.
bool TLaunchOmbrelWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && (!FActivated || focusWidget() == nullptr))
    CloseButton->setFocus(Qt::ActiveWindowFocusReason);
  if (event->type() == QEvent::WindowActivate)
    FActivated = true;
  return QWidget::event(event);
}

void TLaunchOmbrelWindow::closeEvent(QCloseEvent* event) {
  // The close box ends the program like Close; the destruction saves.
  event->accept();
  FHooks.Terminate();
}

void TLaunchOmbrelWindow::RunHandler(TLaunchOmbrelForm::THandler handler) {
  RunReported([&] { ((*FForm).*handler)(); }, FHooks.ShowError);
}
