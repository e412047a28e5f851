#include "xdisplay/realinput.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

#include <X11/Xatom.h>
#include <xcb/xcb.h>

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
    // Between looks the test sleeps until an event comes, or the next tick for what no event of
    // the program's tells (an answer on the test's own connection, a file): a busy machine's
    // processors are left to the server and the window manager the test waits for.
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (t.elapsed() > ms)
            return done();
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

namespace {

// An error of a request about a window that went away meanwhile is no fault of the test; the
// request's answer is taken as "not there".
bool xError = false;
int noteXError(Display *, XErrorEvent *)
{
    xError = true;
    return 0;
}

// A property of a window of the program's own, changed through the test's connection to the
// server: its notice reaches the program after every event the server sent the program before.
class Marker : public QAbstractNativeEventFilter {
public:
    Marker()
    {
        if (!xdo())
            return;
        window_ = new QWindow;
        window_->create();
        atom_ = XInternAtom(xdo()->xdpy, "_ZEV_TEST_MARK", False);
        qApp->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *e = static_cast<xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
        if (!window_ || p->window != xcb_window_t(window_->winId()) || p->atom != atom_)
            return false;
        ++seen_;
        return true;
    }
    // Sends a mark and waits until the program has read it.
    bool roundTrip()
    {
        if (!window_)
            return false;
        const long mark = long(++sent_);
        XChangeProperty(xdo()->xdpy, Window(window_->winId()), atom_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&mark), 1);
        XSync(xdo()->xdpy, False);
        const quint64 want = sent_;
        return waitUntil([this, want] { return seen_ >= want; });
    }

private:
    QWindow *window_ = nullptr;
    Atom atom_ = 0;
    quint64 sent_ = 0, seen_ = 0;
};

// The window manager's answer to a request through the test's connection: it asks for the
// frame's extents of a window of the test's own that is never mapped, and the window manager
// answers by setting them on it. It reads its events in order, so its answer comes after it has
// handled everything the server sent it before the request (the input sent through XTest, the
// program's requests to raise or activate a window), and the server has carried out what it
// asked for in handling them (the focus given, a close sent to the program).
class ManagerMark {
public:
    ManagerMark()
    {
        if (!xdo())
            return;
        Display *d = xdo()->xdpy;
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, window_, PropertyChangeMask);
        request_ = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
        extents_ = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
        XSync(d, False);
    }
    // Sends the request and waits until the window manager has answered it.
    bool roundTrip()
    {
        if (!window_ || silent_)
            return false;
        Display *d = xdo()->xdpy;
        XEvent m{};
        m.xclient.type = ClientMessage;
        m.xclient.window = window_;
        m.xclient.message_type = request_;
        m.xclient.format = 32;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
        XSync(d, False);
        const quint64 want = ++sent_;
        const bool answered = waitUntil([this, d, want] {
            XEvent e;
            while (XCheckTypedWindowEvent(d, window_, PropertyNotify, &e))
                if (e.xproperty.atom == extents_)
                    ++seen_;
            return seen_ >= want;
        });
        if (!answered) {
            // Not waited for again: every later wait would take the whole hang guard.
            silent_ = true;
            ADD_FAILURE() << "the window manager of the test display does not answer";
        }
        return answered;
    }

private:
    Window window_ = 0;
    Atom request_ = 0, extents_ = 0;
    quint64 sent_ = 0, seen_ = 0;
    bool silent_ = false;
};

} // namespace

void drain()
{
    static ManagerMark manager;
    static Marker marker;
    manager.roundTrip();
    marker.roundTrip();
    // The events read with the mark are handed to the windows by the next passes, and what
    // their handlers posted by the passes after.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// The frame of `w` and its inner area on the screen, as the server has them once the window
// manager has framed and mapped `w`; false while it has not.
bool onServer(QWidget *w, QRect *frame, QRect *inner)
{
    if (!xdo() || !w || !w->isVisible() || !w->isWindow() || !w->internalWinId())
        return false;
    Display *d = xdo()->xdpy;
    static const bool handler = (XSetErrorHandler(noteXError), true);
    Q_UNUSED(handler);
    xError = false;
    const Window client = Window(w->internalWinId());
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, client, &a) || xError || a.map_state != IsViewable)
        return false;
    // The window manager's frame is the ancestor just below the root window.
    Window top = client, root = 0;
    for (;;) {
        Window parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &n) || xError)
            return false;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            break;
        top = parent;
    }
    XWindowAttributes f{};
    if (top == client || !XGetWindowAttributes(d, top, &f) || xError || f.map_state != IsViewable)
        return false;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, client, root, 0, 0, &x, &y, &child) || xError)
        return false;
    *frame = QRect(f.x, f.y, f.width + 2 * f.border_width, f.height + 2 * f.border_width);
    *inner = QRect(x, y, a.width, a.height);
    return true;
}

// Framed and mapped, and the program knows where its window stands.
QRect knownFrame(QWidget *w)
{
    QRect frame, inner;
    if (!onServer(w, &frame, &inner) || inner != w->geometry())
        return {};
    return frame;
}

} // namespace

QRect serverFrame(QWidget *w)
{
    QRect frame, inner;
    return onServer(w, &frame, &inner) ? frame : QRect();
}

bool waitFramed(QWidget *w)
{
    const QPointer<QWidget> alive(w);
    return waitUntil([&] {
        const QRect frame = knownFrame(alive);
        if (frame.isEmpty())
            return false;
        // Still there after a round trip: the window manager had done with it.
        drain();
        return knownFrame(alive) == frame;
    });
}

bool waitStill(QWidget *w) { return waitFramed(w); }

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() >= ms; }, ms);
}

namespace {

// The window manager's own double-click time: openbox's default, which the display's private
// home leaves as it is. Two clicks on a title bar within it maximize the window.
constexpr int kManagerDoubleClickMs = 500;

// A real click of the left button at `at` on the screen. Two clicks at one place are two single clicks,
// as a test means them, only when the double-click time has passed between them: the gap a user
// leaves between two clicks that are not a double click, measured against the program's
// double-click interval and the window manager's (the second click is sent after the gap on the
// test's clock, so its time on the server is at least that much after the first's).
void clickAt(QPoint at)
{
    static QElapsedTimer sinceLast;
    static QPoint lastAt;
    const int doubleClick = std::max(QApplication::doubleClickInterval(), kManagerDoubleClickMs);
    if (sinceLast.isValid() && (at - lastAt).manhattanLength() <= 10 && sinceLast.elapsed() <= doubleClick)
        settle(int(doubleClick - sinceLast.elapsed()) + 50);
    xdo_move_mouse(xdo(), at.x(), at.y(), 0);
    syncServer();
    // The pointer is where the click goes before the button is pressed, for the program and for
    // the window manager alike.
    drain();
    xdo_click_window(xdo(), CURRENTWINDOW, 1);
    syncServer();
    sinceLast.start();
    lastAt = at;
    // What the window manager does on the click (the focus to the window clicked, a raise), and
    // the click itself, have reached the program.
    drain();
}

} // namespace

void clickMenuEntry(QMenu *menu, QAction *entry)
{
    if (!xdo())
        return;
    clickAt(menu->mapToGlobal(menu->actionGeometry(entry).center()));
}

bool activate(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    auto active = [window] { return window->isVisible() && window->isActiveWindow(); };
    // Once the window manager has framed the window it has seen the program's request to
    // activate it (the program sends it when the window is first shown) and has answered it.
    if (!active() && xdo() && waitFramed(window) && !active()) {
        drain();
        if (!active()) {
            // The window manager keeps the focus where the user last put it: a click on the
            // window's title bar brings it forward, as a user does.
            const QRect frame = serverFrame(window);
            const QPoint inner = window->mapToGlobal(QPoint(0, 0));
            if (!frame.isEmpty() && inner.y() > frame.top())
                clickAt(QPoint(frame.center().x(), (frame.top() + inner.y()) / 2));
            else
                ADD_FAILURE() << "a window that is not active has no title bar to click";
        }
    }
    const bool ok = waitUntil(active);
    // What the window manager does on the activation (the raise) has reached the program.
    drain();
    return ok;
}

void click(QWidget *w, QPoint pos)
{
    if (!xdo())
        return;
    if (pos == QPoint(-1, -1))
        pos = w->rect().center();
    // A click lands on what the screen shows there: the window is mapped where the program
    // knows it first.
    if (knownFrame(w->window()).isEmpty()) {
        EXPECT_TRUE(waitFramed(w->window())) << "a click into a window that is not on the screen";
    }
    clickAt(w->mapToGlobal(pos));
}

void keys(const char *sequence)
{
    if (!xdo())
        return;
    xdo_send_keysequence_window(xdo(), CURRENTWINDOW, sequence, kKeyDelay);
    syncServer();
    // The keys, and what the window manager did on those it acts on (alt+F4), have reached the
    // program.
    drain();
}

void type(const QString &text)
{
    if (!xdo())
        return;
    xdo_enter_text_window(xdo(), CURRENTWINDOW, text.toUtf8().constData(), kKeyDelay);
    syncServer();
    drain();
}

ModalAnswer::ModalAnswer(const char *keySequence, const QString &buttonCaption)
    : keys_(keySequence), button_(buttonCaption), caller_(QApplication::activeWindow())
{
    timer_.setInterval(30);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (sent_)
            return;
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || QApplication::activeWindow() != m)
            return;
        // Its place is known once the window manager has framed it and the program knows that frame.
        const QRect placed = knownFrame(m);
        if (placed.isEmpty())
            return;
        box_ = m;
        title = m->windowTitle();
        frame = placed;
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
    // The window manager gives a window of the program the focus back (the program then puts its
    // focus where it was), unless the answer closed the window that was active or raised another box.
    if (ok)
        waitUntil([this] {
            QWidget *active = QApplication::activeWindow();
            return !caller_ || !caller_->isVisible() || (active && active != box_) || QApplication::activeModalWidget();
        }, ms);
    drain();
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
            const auto *box = qobject_cast<QMessageBox *>(m);
            ADD_FAILURE() << "a modal window nobody answered was closed: " << m->windowTitle().toStdString()
                          << (box ? ": " + box->text().toStdString() : std::string());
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
