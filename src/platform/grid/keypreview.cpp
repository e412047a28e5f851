/*
 * Lets a window's handlers see each key press before the focused control gets it, and translates
 * Qt key events into Windows virtual-key codes, a shift mask and character codes. A filter on the
 * application object calls KeyDown first, then KeyPress, and either one swallows the key by
 * setting its argument to 0. If KeyPress puts in another character, a substitute event goes to the
 * same control in place of the original.
 */
#include "platform/grid/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace grid {

int vbKeyCode(const QKeyEvent &e)
{
    const int k = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    // Must come before the plain digit test, because Qt gives both digit rows the same key: keypad
    // 5 becomes 101, the main row's 5 stays 53.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return 96 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // the same codes
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F16)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return 106;
    // Qt has one key for both places, so only the keypad modifier tells 107 from 187.
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Comma: return 188;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return 0;
    }
}

// The bits add up: Shift with Ctrl gives 3.
int vbShift(const QKeyEvent &e)
{
    const auto m = e.modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int vbKeyAscii(const QKeyEvent &e)
{
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter)
        return 13;
    if (e.key() == Qt::Key_Backspace)
        return 8;
    if (e.key() == Qt::Key_Escape)
        return 27;
    if (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab)
        return 0; // Tab moves on; it types nothing in a grid or a field
    const QString t = e.text();
    if (t.isEmpty())
        return 0;
    const int c = t.at(0).unicode();
    if (c == 127)
        return 0; // Delete
    // Control characters count only while Ctrl is held, so Ctrl+C with text U+0003 gives 3.
    if (c < 32 && !(e.modifiers() & Qt::ControlModifier))
        return 0;
    return c;
}

QKeyEvent withAscii(const QKeyEvent &e, int ascii)
{
    // The key stays (its key-down was that key); only the character typed changes.
    int key = e.key();
    if (ascii == 13)
        key = Qt::Key_Return;
    else if (ascii == 8)
        key = Qt::Key_Backspace;
    else if (ascii == 27)
        key = Qt::Key_Escape;
    return QKeyEvent(e.type(), key, e.modifiers(), QString(QChar(ascii)), e.isAutoRepeat(),
                     static_cast<quint16>(e.count()));
}

namespace {
// sendEvent runs the application's filters again; without this flag the substitute would itself be
// previewed and could be changed again.
bool g_resending = false;
} // namespace

KeyPreview::KeyPreview(QWidget *window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    // qApp is null once the application object has been destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || g_resending || !window_)
        return false;
    // Only the delivery to the focused control counts; the same event passed on to the
    // control's parents is not a second key.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w != QApplication::focusWidget() || (w != window_ && !window_->isAncestorOf(w)))
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (KeyDown) {
        int code = vbKeyCode(*ke);
        if (code != 0) {
            KeyDown(code, vbShift(*ke));
            // Zero also skips KeyPress; a change to any other code has no effect.
            if (code == 0)
                return true;
        }
    }
    if (KeyPress) {
        const int ascii = vbKeyAscii(*ke);
        if (ascii != 0) {
            int changed = ascii;
            KeyPress(changed);
            if (changed == 0)
                return true;
            // If a handler turns 46 into 44, the control receives "," while the key stays
            // Key_Period. Sending is synchronous, so the event can live on the stack, and
            // returning true holds back the original, which would otherwise type a second
            // character.
            if (changed != ascii) {
                QKeyEvent replaced = withAscii(*ke, changed);
                g_resending = true;
                QApplication::sendEvent(w, &replaced);
                g_resending = false;
                return true;
            }
        }
    }
    return false;
}

} // namespace grid
