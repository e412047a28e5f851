/*
 * Turns key events into Qt key events and sends them to the program's own widgets. post() fills a
 * queue that a zero timer drains from the event loop, flush() drains it at once, and deliver()
 * goes past the queue. All three end in deliverOne, which translates the event with toQt, records
 * modifier keys in g_held and picks the target just before sending. g_held is shared by queued and
 * direct delivery, so a modifier pressed without a release stays held for whatever comes next.
 */
#include "platform/keys/poster.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>

// Exported by Qt Gui: lets a synthetic key press trigger shortcuts the way a real one does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString &text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace keys {
namespace {

std::deque<KeyEvent> g_queue;
Qt::KeyboardModifiers g_held;
// Set by post() and cleared by drain(), so that several posts in one handler share a single timer.
bool g_scheduled = false;

int qtKeyOf(int code)
{
    switch (code) {
    case 3: return Qt::Key_Cancel;
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 12: return Qt::Key_Clear;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 19: return Qt::Key_Pause;
    case 20: return Qt::Key_CapsLock;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 41: return Qt::Key_Select;
    case 42: return Qt::Key_Print;
    case 43: return Qt::Key_Execute;
    case 44: return Qt::Key_Print;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    case 47: return Qt::Key_Help;
    case 106: return Qt::Key_Asterisk;
    case 107: return Qt::Key_Plus;
    case 108: return Qt::Key_Comma;
    case 109: return Qt::Key_Minus;
    case 110: return Qt::Key_Period;
    case 111: return Qt::Key_Slash;
    case 144: return Qt::Key_NumLock;
    case 145: return Qt::Key_ScrollLock;
    default: break;
    }
    // Keypad digits get the same Qt keys as the digit row (97 gives Key_1); toQt marks them with
    // KeypadModifier.
    if (code >= 96 && code <= 105) return Qt::Key_0 + (code - 96);
    if (code >= 112 && code <= 127) return Qt::Key_F1 + (code - 112);
    return Qt::Key_unknown;
}

QString textOf(int code)
{
    switch (code) {
    case 8: return QStringLiteral("\b");
    case 9: return QStringLiteral("\t");
    case 13: return QStringLiteral("\r");
    case 27: return QStringLiteral("\x1b");
    case 32: return QStringLiteral(" ");
    default: break;
    }
    if (code >= 96 && code <= 105) return QString(QChar('0' + code - 96));
    // The code picks the character by position: 107 - 106 = 1 gives "+".
    if (code >= 106 && code <= 111) return QString(QChar("*+,-./"[code - 106]));
    return {};
}

Qt::KeyboardModifier modifierOf(int code)
{
    switch (code) {
    case vk::Shift: return Qt::ShiftModifier;
    case vk::Control: return Qt::ControlModifier;
    case vk::Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

// The widget that last held the focus, followed from the start of the application.
QPointer<QWidget> g_lastFocus;

void followFocus()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget *, QWidget *now) {
        // A change to no widget at all is ignored, so the last real one is kept; the QPointer
        // turns null when that widget is deleted.
        if (now) g_lastFocus = now;
    });
}

QWidget *focusIn(QWidget *window)
{
    if (!window) return nullptr;
    // A window remembers its focus widget while it is inactive, so this works for a window that is
    // not in front.
    if (QWidget *f = window->focusWidget()) return f;
    return window;
}

QWidget *currentTarget()
{
    if (QWidget *w = QApplication::focusWidget()) return w;
    if (QWidget *w = QApplication::activeWindow()) return focusIn(w);
    // Between two windows no window is active: a message box has just closed and the window
    // under it is not active again yet. The keys belong to that window, where its focus is:
    // the modal dialog when there is one, else the window that last had the focus.
    if (QWidget *w = QApplication::activeModalWidget()) return focusIn(w);
    if (g_lastFocus && g_lastFocus->isVisible() && g_lastFocus->window()->isVisible()) return g_lastFocus;
    return nullptr;
}

void deliverOne(const KeyEvent &e, QWidget *fixed)
{
    // toQt gets the modifiers from before this event and applies a modifier key's own change
    // itself; g_held changes afterwards, for the events that follow.
    const QtKey k = toQt(e, g_held);
    if (const auto m = modifierOf(e.vk); m != Qt::NoModifier) {
        if (e.down) g_held |= m;
        else g_held &= ~Qt::KeyboardModifiers(m);
    }
    QWidget *target = fixed ? fixed : currentTarget();
    // The event is dropped, but g_held is already up to date, so a release that finds no widget
    // does not leave its modifier held.
    if (!target) return;
    QKeyEvent ev(e.down ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, k.text);
    // A press taken by a shortcut must not reach the widget as well. Releases go straight to the
    // widget.
    if (e.down && qt_sendShortcutOverrideEvent(target, ev.timestamp(), k.key, k.modifiers, k.text))
        return;
    QApplication::sendEvent(target, &ev);
}

void drain()
{
    // Cleared before delivery, so that a handler that posts more keys can schedule a new drain.
    g_scheduled = false;
    while (!g_queue.empty()) {
        // Copied and removed before delivery, because the key may open a dialog whose own event
        // loop drains the queue again; that inner run must go on with the next event, not repeat
        // this one.
        const KeyEvent e = g_queue.front();
        g_queue.pop_front();
        deliverOne(e, nullptr);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(followFocus)

QtKey toQt(const KeyEvent &e, Qt::KeyboardModifiers held)
{
    QtKey k;
    k.modifiers = held;
    if (const auto m = modifierOf(e.vk); m != Qt::NoModifier) {
        // A modifier key reports itself as held while it is down, as the platform does.
        if (e.down) k.modifiers |= m;
        else k.modifiers &= ~Qt::KeyboardModifiers(m);
        k.key = qtKeyOf(e.vk);
        return k;
    }
    if (e.vk == 0) {
        // For Latin letters the Qt key is the code of the capital: "a" gives 65, Key_A.
        k.key = int(e.ch.toUpper().unicode());
        const bool ctrlOrAlt = held & (Qt::ControlModifier | Qt::AltModifier);
        // Ctrl and Alt together stand for AltGr and still type text, as "@" does on this layout;
        // either one alone makes a command without text.
        const bool altGr = held & Qt::ControlModifier && held & Qt::AltModifier;
        if (!ctrlOrAlt || altGr) {
            // Shift held by a prefix types the capital letter.
            k.text = held & Qt::ShiftModifier && e.ch.isLower() ? QString(e.ch.toUpper()) : QString(e.ch);
        } else if (e.ch.isLetter()) {
            // "%N" means the accelerator Alt+N, whatever Shift the capital letter needed.
            k.modifiers &= ~Qt::KeyboardModifiers(Qt::ShiftModifier);
        }
        return k;
    }
    if (e.vk == vk::Unknown) {
        k.key = Qt::Key_unknown;
        return k;
    }
    k.key = qtKeyOf(e.vk);
    // Qt has a key of its own for Shift+Tab, which moves the focus backwards.
    if (k.key == Qt::Key_Tab && held & Qt::ShiftModifier) k.key = Qt::Key_Backtab;
    if (e.vk >= 96 && e.vk <= 111) k.modifiers |= Qt::KeypadModifier;
    // Unlike typed characters, named keys get no text even when Ctrl and Alt are held together.
    if (!(held & (Qt::ControlModifier | Qt::AltModifier))) k.text = textOf(e.vk);
    return k;
}

void post(const KeyEvents &events)
{
    g_queue.insert(g_queue.end(), events.begin(), events.end());
    if (!g_scheduled && !g_queue.empty()) {
        g_scheduled = true;
        QTimer::singleShot(0, qApp, [] {
            // flush() may have drained the queue since; the flag is then false and the timer does
            // nothing, unless post() has set it again.
            if (g_scheduled) drain();
        });
    }
}

void flush() { drain(); }

int pending() { return int(g_queue.size()); }

// Events already waiting in the queue stay there and arrive after these.
void deliver(const KeyEvents &events, QWidget *target)
{
    for (const KeyEvent &e : events)
        deliverOne(e, target);
}

} // namespace keys
