#pragma once
// Key events into another program's window (the fax program of the report printer), through
// the X server's test extension. Works only where an X11 display is there.
#include "platform/keys/keyevent.h"

#include <QString>

namespace keys {

// True when an X11 display can be reached.
bool x11Available();

// Brings the first window whose title matches the pattern (a regular expression) to the front
// and sends the events to it. False when there is no display or no such window.
bool sendToWindow(const QString &titlePattern, const KeyEvents &events);

// The X keysym name of one event ("Tab", "shift", "U0041" ...); empty when it has none.
QString keysymName(const KeyEvent &e);

} // namespace keys
