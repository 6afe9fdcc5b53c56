#include "launcher/qt/WindowIdentity.h"

#include "launcher/qt/WindowIconPixels.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>
#include <xcb/xcb.h>

namespace {

constexpr const char* DesktopEntryName = "org.tavelune.Launcher";

class TWindowClass : public QObject {
public:
  TWindowClass(xcb_connection_t* connection, QObject* parent) : QObject(parent), FConnection(connection) {}

protected:
  // A top-level window has just been made: its class is set before it is
  // first shown, when window managers read it.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::WinIdChange)
      if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->isWindow())
        if (const WId window = widget->internalWinId()) {
          // WM_CLASS: the instance name and the class name, each ending in a zero byte.
          const std::string name = DesktopEntryName;
          const std::string value = name + '\0' + name + '\0';
          xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                              XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                              value.data());
        }
    return false;
  }

private:
  xcb_connection_t* FConnection;
};

} // namespace

void ClaimWindowIdentity(QApplication& application) {
  QCoreApplication::setApplicationName(QStringLiteral("Tavelune"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
  QIcon icon;
  for (const TIconPixels& picture : WindowIconPixels)
    icon.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.Pixels), picture.Size,
                                             picture.Size, QImage::Format_ARGB32)));
  QApplication::setWindowIcon(icon);
  if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>())
    application.installEventFilter(new TWindowClass(x11->connection(), &application));
}
