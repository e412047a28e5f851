#pragma once
// Real input on the test display: the pointer moved and clicked and keys pressed through the
// X server (XTest), so that focus changes, window activation and modal loops run as they do
// for a user. Every wait is for an event and is bounded by a hang guard long enough for a busy
// machine (the window manager and the X server wait for a processor as the test does).
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <ostream>

class QAction;
class QMenu;
class QWidget;

// Texts in the tests' messages.
#include "support/qstringprint.h"

namespace xdisplay {

// How long a wait for an event may take before the test fails: it only stops a test that hangs.
constexpr int kHangGuardMs = 30000;

// Handles events until `done` holds or `ms` have passed; returns done().
bool waitUntil(const std::function<bool()> &done, int ms = kHangGuardMs);
// The frame of the top-level window `w` as the X server has it once the window manager has
// framed and mapped it (the window manager places a window before it maps its frame); an empty
// rectangle while it has not.
QRect serverFrame(QWidget *w);
// Waits until the window manager has framed and mapped the top-level window `w` and the program
// knows where its window stands; returns whether it did within the hang guard. Its place is then
// serverFrame(w): the frame the program reads (frameGeometry()) may lack the window manager's
// borders for a while.
bool waitFramed(QWidget *w);
// The same wait: every top-level window on the test display is framed by the window manager.
bool waitStill(QWidget *w);
// Waits until the window manager has handled everything sent up to now (the input sent through
// XTest, the program's requests to show, raise or activate a window), then handles everything the
// server sent the program up to now, the window manager's answers included, and what the program
// posted to itself in handling them.
void drain();
// Handles events for `ms`. Only for a gap that is part of what a user does (two clicks that are
// no double click); a test waits for the event it needs.
void settle(int ms = 200);
// Shows the window, brings it to the front (by a click on its title bar when the window manager
// keeps the focus elsewhere) and waits until it is the active window.
bool activate(QWidget *window);
// A real click of the left button at `pos` in `w` (its centre when not given).
void click(QWidget *w, QPoint pos = QPoint(-1, -1));
// A real click of the left button on the entry `entry` of an open menu (a popup, which the
// window manager does not frame).
void clickMenuEntry(QMenu *menu, QAction *entry);
// Real keys in xdotool's notation ("Return", "Next", "alt+F4"), to the window with the focus.
void keys(const char *sequence);
// A text typed with real keys.
void type(const QString &text);

// The next modal window, once it is the active window, is answered with real keys, or by a real
// click on its button of that caption; its title and (for a message box) its text are kept.
class ModalAnswer {
public:
    ModalAnswer(const char *keySequence, const QString &buttonCaption);
    // Waits until a box has been answered and has closed, and a window of the program is active
    // again (unless the window active when this was made closed, or another box came up).
    bool waitAnswered(int ms = kHangGuardMs);
    bool answered() const;
    QString title, text;
    // Where the box stood when it was answered (frame included) and the window it was raised over.
    QRect frame;

private:
    QTimer timer_;
    QByteArray keys_;
    QString button_;
    QPointer<QWidget> box_;
    QPointer<QWidget> caller_;
    bool sent_ = false;
};

// Closes a modal window nobody answers within `ms` and fails the running test: no test hangs on
// a box it did not expect.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int ms = kHangGuardMs);

private:
    QTimer timer_;
    QPointer<QWidget> seen_;
    qint64 since_ = 0;
    int limit_;
};

} // namespace xdisplay
