#pragma once
// The program's application object. It is the last line of defence around every event handler:
// an error of the program's own (a vb::Error, or any other std::exception) that leaves a handler
// is shown in the "Napaka" box through the prompter, and the event loop goes on, so that one
// failing handler never ends the program with the unsaved work of every window.
//
// It also keeps a working handler's window under it: while a handler has let an event loop run
// (a yield to the user, a modal loop, a progress window), a close of its window or of a window
// owning it (the close button, Alt+F4, a key of the window's own, the program's end), a deferred
// delete of it or of anything owning it, and the end of the program wait; once the handler is
// done they are carried out from the event loop, the close asking the window as a close does.
// A handler closing its own window is not held: the close comes from the work, not past it.
#include <QApplication>

#include <exception>

namespace ui {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The rule that keeps a working handler's window, for an application object's notify():
//
//   if (ui::holdForWorkingHandler(receiver, event))
//       return true;
//   const ui::HandlerFrame frame(receiver, event);
//   return QApplication::notify(receiver, event);
//
// True when the event (a close, a deferred delete, the end of the program) is held for a handler
// still working; it is carried out once that handler is done.
bool holdForWorkingHandler(QObject *receiver, QEvent *event);

// A window that takes its own closes while it works (it stops the work, refuses the close and
// closes once the work has ended) gets them: the application object does not hold them for it.
// Deferred deletes of it are still held.
void guardsItsOwnWork(QWidget *window);
// Whether the window was given its own closes so.
bool takesItsOwnCloses(const QWidget *window);

// True while a window's handler is working: it has let an event loop run under it (a wait, a box).
bool handlerWorking();

// Marks the handling of one event on the stack while it lasts.
class HandlerFrame {
public:
    HandlerFrame(QObject *receiver, QEvent *event);
    ~HandlerFrame();
    HandlerFrame(const HandlerFrame &) = delete;
    HandlerFrame &operator=(const HandlerFrame &) = delete;
};

// Shows an error that left a handler: a vb::Error as the program's error box, any other
// exception in words of its own.
void showEscapedError(const std::exception &e);

} // namespace ui
