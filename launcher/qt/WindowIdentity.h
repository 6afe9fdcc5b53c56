#pragma once
// Who the launcher's windows belong to, as the desktop sees it. The desktop
// entry's name is the X11 window class and the Wayland application id, so
// that a taskbar or Alt-Tab shows Tavelune's entry and icon; a screen reader
// says "Tavelune".

class QApplication;

// Names the application; on X11 also sets the class and the icon of each
// top-level window before it is mapped. (Qt would take the class from the
// application's name, which is the one to be spoken.) On Wayland the
// compositor takes the icon from the desktop entry.
void ClaimWindowIdentity(QApplication& application);
