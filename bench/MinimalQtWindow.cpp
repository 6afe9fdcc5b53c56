// The yardstick for the dialog's start: a Qt Widgets program that shows one
// empty window of the dialog's size; with --text the window holds one label,
// so that it loads fonts as any window with text must.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(267, 273);
  window.setWindowTitle(QStringLiteral("Minimal"));
  if (text)
    new QLabel(QStringLiteral("Screen Resolution:"), &window);
  window.show();
  return application.exec();
}
