#pragma once
// Keys as the windows' key handlers see them: the key code of the Windows keyboard (13 Enter,
// 27 Esc, 40 Down, 45 Insert, 65 "A" ...), the Shift/Ctrl/Alt mask (1, 2, 4) and the typed
// character. And the key preview of a window: its handlers see every key typed in any of its
// controls before the control does, and can drop a key or replace a typed character.
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace grid {

// The key codes the handlers compare with: these, never Qt's key constants (Qt::Key_Insert is
// not 45), since the handlers of KeyDown only ever see the Windows codes.
namespace vbkey {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F1 = 112;
constexpr int F5 = 116;
} // namespace vbkey

// The key code of a key event (0 for a key that has none).
int vbKeyCode(const QKeyEvent &e);
// Shift 1, Ctrl 2, Alt 4, added up.
int vbShift(const QKeyEvent &e);
// The character code of a typed key: a printable character, or Enter 13, Backspace 8, Esc 27,
// Tab 9 and the Ctrl letters; 0 for a key that types nothing.
int vbKeyAscii(const QKeyEvent &e);
// A key event of the same key that types `ascii` instead (a control character takes its key).
QKeyEvent withAscii(const QKeyEvent &e, int ascii);

// A window's key preview. The handlers run for every key pressed while the focus is inside
// the window, before the focused control sees it: setting the key code or the character to 0
// drops the key; another character replaces the typed one.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(QWidget *window);
    ~KeyPreview() override;

    std::function<void(int &keyCode, int shift)> KeyDown;
    std::function<void(int &keyAscii)> KeyPress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
};

} // namespace grid
