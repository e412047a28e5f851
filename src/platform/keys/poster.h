#pragma once
// Delivery of key events to the program's own widgets: each event goes, in order, to the widget
// that has the focus when it is delivered, so a Tab moves the focus before the next key arrives.
#include "platform/keys/keyevent.h"

#include <QKeyEvent>

class QWidget;

namespace keys {

// The Qt key and text of one event, given the modifiers held at that moment.
struct QtKey {
    int key = 0;
    QString text;
    Qt::KeyboardModifiers modifiers;
};
QtKey toQt(const KeyEvent &e, Qt::KeyboardModifiers held);

// Queues the events; they are delivered when the event loop next runs (the caller's handler
// returns first). Delivery goes through the shortcut machinery first, as a real key does, so
// "%F" opens a menu and accelerators fire.
void post(const KeyEvents &events);

// Delivers everything queued now (used where a caller lets pending events run at once).
void flush();

// Number of events waiting.
int pending();

// Delivers events at once to one widget (or the focused widget when null).
void deliver(const KeyEvents &events, QWidget *target = nullptr);

} // namespace keys
