#pragma once
// The window in front on the X11 display, its caption, and keys typed into it: what a program
// needs to drive another program's window it has just made appear (a fax program that opens
// when a print job reaches it).
#include "platform/keys/keyevent.h"

#include <QString>

namespace keys {

// The window that is active (or, without a window manager, that has the input focus); 0 when
// there is none or no display.
unsigned long activeWindow();
// The caption of a window, at most `maxChars` characters; empty when it has none.
QString windowCaption(unsigned long window, int maxChars);
// The events typed into the active window. False without a display.
bool sendToActiveWindow(const KeyEvents &events);

} // namespace keys
