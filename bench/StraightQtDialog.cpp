// The yardstick for the options dialog's own path: the same dialog built
// straight in Qt Widgets, as a program of a few lines would build it. The
// thirteen controls at the design's places (the labels the design sizes to
// their text so sized), with the same texts, items, range and font, in one
// window of the dialog's size; no settings file, no options module, no
// display probe, no window identity.

#include "launcher/FormDesign.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <array>
#include <cstddef>

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* Make(const design::TControl& row, QWidget* parent) {
  QWidget* control = nullptr;
  switch (row.Kind) {
  case design::TKind::Button: control = new QPushButton(Latin1(row.Text), parent); break;
  case design::TKind::GroupBox: control = new QGroupBox(Latin1(row.Text), parent); break;
  case design::TKind::Label: control = new QLabel(Latin1(row.Text), parent); break;

  case design::TKind::List: {
    auto* list = new QComboBox(parent);
    for (const std::string_view item : row.Items.Texts)
      list->addItem(Latin1(item));
    list->setCurrentIndex(row.Items.Selected);
    control = list;
    break;
  }
  case design::TKind::TrackBar: {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(row.Range.Minimum, row.Range.Maximum);
    slider->setValue(row.Range.Position);
    slider->setPageStep(row.Range.PageStep);
    slider->setTickPosition(QSlider::TicksBelow);
    control = slider;
    break;
  }
  case design::TKind::CheckBox: control = new QCheckBox(Latin1(row.Text), parent); break;
  }
  control->setGeometry(row.Left, row.Top, row.Width, row.Height);
  // A label the design sizes to its text, as the design has it: which
  // needs the font's metrics before the window is shown.
  if (row.SizedToText)
    control->adjustSize();
  return control;
}

} // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(design::ClientWidth, design::ClientHeight);
  window.setWindowTitle(Latin1(design::Caption));
  QFont font(QStringLiteral("Sans Serif"));
  font.setPointSizeF(design::FontPoints);
  window.setFont(font);
  std::array<QWidget*, design::Controls.size()> made{};
  for (std::size_t i = 0; i < design::Controls.size(); ++i) {
    const design::TControl& row = design::Controls[i];
    made[i] = Make(row, row.Parent == design::TParent::GroupBox ? made[design::VideoOptionsGroupBox] : &window);
  }
  window.show();
  return application.exec();
}
