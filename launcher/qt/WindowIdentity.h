#pragma once
// Who the launcher's windows belong to, as the desktop sees it. The desktop
// entry's name is the X11 window class and the Wayland application id, so
// that a taskbar or Alt-Tab shows Tavelune's entry and icon; a screen reader
// says "Tavelune".

class QApplication;

// Names the application and gives it its icon; on X11 also sets the class
// of each top-level window before it is first shown. (Qt would take the
// class from the application's name, which is the one to be spoken.)
void ClaimWindowIdentity(QApplication& application);
