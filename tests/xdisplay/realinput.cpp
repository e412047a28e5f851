#include "xdisplay/realinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

extern "C" {
#include <xdo.h>
}

namespace xdisplay {
namespace {

constexpr useconds_t kKeyDelay = 12000;

xdo_t *xdo()
{
    static xdo_t *x = [] {
        xdo_t *made = xdo_new(qgetenv("DISPLAY").constData());
        if (!made)
            ADD_FAILURE() << "no connection to the test display";
        return made;
    }();
    return x;
}

void syncServer()
{
    if (xdo() && xdo()->xdpy)
        XSync(xdo()->xdpy, False);
}

} // namespace

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return done();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

namespace {

bool waitStillWhile(QWidget *w, bool framed)
{
    QRect last;
    int still = 0;
    return waitUntil([&] {
        if (!w->isVisible() || (framed && w->frameGeometry().height() <= w->height())) {
            still = 0;
            return false;
        }
        // A frame the window manager is still moving is not yet the window's place.
        syncServer();
        const QRect now = w->frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 2;
    });
}

} // namespace

bool waitStill(QWidget *w) { return waitStillWhile(w, false); }

bool waitFramed(QWidget *w) { return waitStillWhile(w, true); }

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool activate(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    auto active = [window] { return window->isVisible() && window->isActiveWindow(); };
    if (!waitUntil(active, 1000) && xdo()) {
        // The window manager keeps the focus where the user last put it: a click on the
        // window's title bar brings it forward, as a user does.
        const QRect frame = window->frameGeometry(), inner = window->geometry();
        const int y = inner.top() > frame.top() ? (frame.top() + inner.top()) / 2 : inner.top() + 2;
        xdo_move_mouse(xdo(), frame.center().x(), y, 0);
        syncServer();
        xdo_click_window(xdo(), CURRENTWINDOW, 1);
        syncServer();
    }
    const bool ok = waitUntil(active);
    settle(100);
    return ok;
}

void click(QWidget *w, QPoint pos)
{
    if (!xdo())
        return;
    if (pos == QPoint(-1, -1))
        pos = w->rect().center();
    const QPoint at = w->mapToGlobal(pos);
    xdo_move_mouse(xdo(), at.x(), at.y(), 0);
    syncServer();
    settle(50);
    xdo_click_window(xdo(), CURRENTWINDOW, 1);
    syncServer();
    settle(250);
}

void keys(const char *sequence)
{
    if (!xdo())
        return;
    xdo_send_keysequence_window(xdo(), CURRENTWINDOW, sequence, kKeyDelay);
    syncServer();
    settle(150);
}

void type(const QString &text)
{
    if (!xdo())
        return;
    xdo_enter_text_window(xdo(), CURRENTWINDOW, text.toUtf8().constData(), kKeyDelay);
    syncServer();
    settle(150);
}

ModalAnswer::ModalAnswer(const char *keySequence, const QString &buttonCaption)
    : keys_(keySequence), button_(buttonCaption)
{
    timer_.setInterval(30);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (sent_)
            return;
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || QApplication::activeWindow() != m)
            return;
        box_ = m;
        title = m->windowTitle();
        frame = m->frameGeometry();
        if (auto *box = qobject_cast<QMessageBox *>(m))
            text = box->text();
        sent_ = true;
        // The input goes through the server; the box reads it in its own loop.
        if (!button_.isEmpty()) {
            QAbstractButton *target = nullptr;
            for (auto *b : m->findChildren<QAbstractButton *>())
                if (b->text().remove(QLatin1Char('&')) == button_)
                    target = b;
            if (!target) {
                ADD_FAILURE() << "the box has no button " << button_.toStdString();
                return;
            }
            const QPoint at = target->mapToGlobal(target->rect().center());
            xdo_move_mouse(xdo(), at.x(), at.y(), 0);
            syncServer();
            xdo_click_window(xdo(), CURRENTWINDOW, 1);
        } else {
            xdo_send_keysequence_window(xdo(), CURRENTWINDOW, keys_.constData(), kKeyDelay);
        }
        syncServer();
    });
    timer_.start();
}

bool ModalAnswer::answered() const { return sent_ && !box_; }

bool ModalAnswer::waitAnswered(int ms)
{
    const bool ok = waitUntil([this] { return sent_ && (!box_ || !box_->isVisible()); }, ms);
    settle(200);
    return ok;
}

ModalWatchdog::ModalWatchdog(int ms) : limit_(ms)
{
    timer_.setInterval(200);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget *m = QApplication::activeModalWidget();
        if (m != seen_) {
            seen_ = m;
            since_ = QDateTime::currentMSecsSinceEpoch();
            return;
        }
        if (m && QDateTime::currentMSecsSinceEpoch() - since_ > limit_) {
            ADD_FAILURE() << "a modal window nobody answered was closed: " << m->windowTitle().toStdString();
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
            seen_ = nullptr;
        }
    });
    timer_.start();
}

} // namespace xdisplay
