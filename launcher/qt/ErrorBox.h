#pragma once
// The launcher's one error box under Qt, for the dialog and for the direct
// path's reports alike.

#include <string>

class QWidget;

// Text with the error icon and one OK button, titled title, over owner
// while owner is on screen (else on its own); returns once it is closed.
void RunErrorBox(QWidget* owner, const std::string& title, const std::string& text);
