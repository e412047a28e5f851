#pragma once
// Activation of a window as the program's own windows see it: a window is deactivated only when
// another window of the program becomes active, not by a message box or common dialog it shows
// (nor by a switch to another program), and activated again only after such a deactivation.
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace dialogs {

class FormActivation : public QObject {
public:
    explicit FormActivation(QWidget *form);

    std::function<void()> Activate;
    std::function<void()> Deactivate;
    // The window counts as active (shown and not deactivated since).
    bool active() const { return active_; }
    // The window was hidden or closed: the next activation is a fresh one.
    void reset() { active_ = false; }
    // The window was shown by the program and counts as active now, whether or not the window
    // system has made it the active window yet: Activate runs once.
    void activateNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkDeactivation();

    QPointer<QWidget> form_;
    bool active_ = false;
    bool pending_ = false;
};

// A message box, input box or common dialog (they never deactivate a window).
bool isPromptWindow(const QWidget *w);

} // namespace dialogs
