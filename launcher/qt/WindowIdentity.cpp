#include "launcher/qt/WindowIdentity.h"

#include "launcher/qt/WindowIconPixels.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace {

constexpr std::string_view DesktopEntryName = "org.tavelune.Launcher";
constexpr std::string_view IconPropertyName = "_NET_WM_ICON";

// Sets the class and the icon of each top-level window as it is shown, just
// before Qt maps it, when window managers read them; not as it is made, for
// Qt then clears the icon property of a window it was given no icon for.
// The icon is written as it was built: given to Qt as a QIcon, it would be
// converted back into the same property, picture by picture, as each window
// is mapped.
class TWindowIdentity : public QObject {
public:
  TWindowIdentity(xcb_connection_t* connection, QObject* parent)
      : QObject(parent), FConnection(connection),
        // Asked now and answered by the time the first window is made.
        FIconAtomAsked(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(IconPropertyName.size()),
                                       IconPropertyName.data())) {}

protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && IsManaged(*widget))
        if (const WId window = widget->internalWinId())
          Claim(static_cast<xcb_window_t>(window));
    return false;
  }

private:
  // A top-level window that window managers manage: not a list's popup nor
  // a tooltip, which they never list, and which show again and again.
  static bool IsManaged(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && type != Qt::Popup && type != Qt::ToolTip;
  }

  void Claim(xcb_window_t window) {
    // WM_CLASS: the instance name and the class name, each ending in a zero byte.
    std::string value(DesktopEntryName);
    value += '\0';
    value += value;
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    if (const xcb_atom_t icon = IconAtom(); icon != XCB_ATOM_NONE)
      xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, icon, XCB_ATOM_CARDINAL, 32,
                          static_cast<std::uint32_t>(WindowIconPropertyLength), WindowIconProperty);
  }

  xcb_atom_t IconAtom() {
    if (!FIconAtomKnown) {
      if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, FIconAtomAsked, nullptr)) {
        FIconAtom = reply->atom;
        std::free(reply);
      }
      FIconAtomKnown = true;
    }
    return FIconAtom;
  }

  xcb_connection_t* FConnection;
  xcb_intern_atom_cookie_t FIconAtomAsked;
  bool FIconAtomKnown = false;
  xcb_atom_t FIconAtom = XCB_ATOM_NONE;
};

} // namespace

void ClaimWindowIdentity(QApplication& application) {
  QCoreApplication::setApplicationName(QStringLiteral("Tavelune"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName.data(),
                                                          static_cast<qsizetype>(DesktopEntryName.size())));
  if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>())
    application.installEventFilter(new TWindowIdentity(x11->connection(), &application));
}
