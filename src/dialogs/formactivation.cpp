/*
 * Turns the window events of one form into Activate and Deactivate callbacks. The event filter
 * runs Activate at once, but a lost activation only sets pending_, and checkDeactivation judges it
 * on the next turn of the event loop by the window active then. active_ keeps a repeated
 * activation from running Activate twice.
 */
#include "dialogs/formactivation.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace dialogs {

bool isPromptWindow(const QWidget *w)
{
    return qobject_cast<const QMessageBox *>(w) || qobject_cast<const QInputDialog *>(w)
        || qobject_cast<const QFileDialog *>(w) || qobject_cast<const QFontDialog *>(w)
        || qobject_cast<const QColorDialog *>(w) || (w && w->property("promptWindow").toBool());
}

FormActivation::FormActivation(QWidget *form) : QObject(form), form_(form)
{
    form->installEventFilter(this);
}

bool FormActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != form_)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Coming back before the timer fires cancels the check, so neither callback runs.
        pending_ = false;
        if (!active_) {
            active_ = true;
            if (Activate)
                Activate();
        }
        break;
    case QEvent::WindowDeactivate:
        // Which window took over is known once the activation has settled.
        if (active_ && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] { checkDeactivation(); });
        }
        break;
    // Hiding forgets the state without calling Deactivate.
    case QEvent::Hide:
        active_ = false;
        pending_ = false;
        break;
    default:
        break;
    }
    return false;
}

void FormActivation::activateNow()
{
    if (active_)
        return;
    // Set before the callback, so an activation event arriving while Activate runs does not start
    // it again.
    active_ = true;
    if (Activate)
        Activate();
}

void FormActivation::checkDeactivation()
{
    if (!pending_ || !form_)
        return;
    pending_ = false;
    QWidget *now = QApplication::activeWindow();
    // No active window means another program has taken over; active_ then stays true.
    if (!now || now == form_ || isPromptWindow(now) || !active_)
        return;
    active_ = false;
    if (Deactivate)
        Deactivate();
}

} // namespace dialogs
