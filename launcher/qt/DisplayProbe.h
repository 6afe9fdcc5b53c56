#pragma once
// Which display Qt can draw on, found out before Qt starts: Qt ends the
// process on a display it cannot reach, the launcher says why and exits.

#include <string>

// The platform Qt is told to draw on (its -platform argument), or empty with
// why set when there is none. A platform named in QT_QPA_PLATFORM (a list
// separated by ';', each name perhaps followed by ':' and options) is taken
// as the user's choice and checked as far as the launcher can. Otherwise
// Wayland is preferred where it answers, then X11.
std::string ChoosePlatform(std::string& why);

// Ends the X11 connection the probe holds; once Qt has its own. (An X server
// whose last client leaves resets itself and refuses connections while it
// does: were the probe to leave before Qt came, Qt's connection would meet
// the reset of a server on which the launcher is the only client.)
void ReleaseX11Probe();
