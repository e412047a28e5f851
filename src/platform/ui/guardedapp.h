#pragma once
// The program's application object. It is the last line of defence around every event handler:
// an error of the program's own (a vb::Error, or any other std::exception) that leaves a handler
// is shown in the "Napaka" box through the prompter, and the event loop goes on, so that one
// failing handler never ends the program with the unsaved work of every window.
#include <QApplication>

#include <exception>

namespace ui {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an error that left a handler: a vb::Error as the program's error box, any other
// exception in words of its own.
void showEscapedError(const std::exception &e);

} // namespace ui
