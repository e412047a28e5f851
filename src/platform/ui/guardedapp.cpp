#include "platform/ui/guardedapp.h"

#include "platform/ui/figurefit.h"
#include "platform/ui/plainlabels.h"
#include "platform/ui/pasteguard.h"

#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <new>
#include <vector>

namespace ui {
namespace {

// One event being handled: the widget it reached (the receiver or the widget owning it), whether
// an event loop delivered it (the user's input, a timer, a queued call) rather than the code of
// a handler below it, and how many yields to the user were running when it came (a close from
// the window system counts through them).
struct Frame {
    QPointer<QWidget> widget;
    bool fromLoop;
    int yieldDepth;
};

// The property of a window that takes its own closes while it works.
constexpr const char *kGuardsOwnWork = "zevGuardsOwnWork";

std::vector<Frame> g_frames;
QList<QPointer<QWidget>> g_heldCloses;
QList<QPointer<QObject>> g_heldDeletes;
bool g_heldQuit = false;

QWidget *widgetOf(QObject *o)
{
    for (; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    return nullptr;
}

// The window system's close of a window comes spontaneous also when the program's own close()
// asked for it; only the user's input is never sent by a handler of the program.
bool deliveredByLoop(const QEvent *e)
{
    if (e->spontaneous() && e->isInputEvent())
        return true;
    switch (e->type()) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
        return true;
    default:
        return false;
    }
}

bool inside(const QObject *o, const QObject *top)
{
    for (; o; o = o->parent())
        if (o == top)
            return true;
    return false;
}

// Whether the handler of frame `i` has let an event loop run under it: it is working, and what
// came through that loop must not take its widgets away.
bool nestedAt(std::size_t i)
{
    if (detail::yieldDepth > g_frames[i].yieldDepth)
        return true;
    for (std::size_t j = i + 1; j < g_frames.size(); ++j)
        if (g_frames[j].fromLoop)
            return true;
    return false;
}

// The first handler on the stack that works in `top` or in a widget it owns; -1 when none.
long busyFrame(const QObject *top)
{
    for (std::size_t i = 0; i < g_frames.size(); ++i)
        if (g_frames[i].widget && inside(g_frames[i].widget, top))
            return long(i);
    return -1;
}

bool anyHandlerWorking()
{
    for (std::size_t i = 0; i < g_frames.size(); ++i)
        if (g_frames[i].widget && nestedAt(i))
            return true;
    return false;
}

template <typename T>
void remember(QList<QPointer<T>> &held, T *o)
{
    for (const QPointer<T> &h : held)
        if (h == o)
            return;
    held << QPointer<T>(o);
}

// A close of a window, a deferred delete of an object or the end of the program that would take
// away the window of a working handler waits until that handler is done.
bool hold(QCoreApplication *app, QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close: {
        if (!receiver->isWidgetType() || !static_cast<QWidget *>(receiver)->isWindow()
            || receiver->property(kGuardsOwnWork).toBool())
            return false;
        const long i = busyFrame(receiver);
        if (i < 0 || !nestedAt(std::size_t(i)))
            return false;
        event->ignore();
        remember(g_heldCloses, static_cast<QWidget *>(receiver));
        return true;
    }
    case QEvent::DeferredDelete:
        if (busyFrame(receiver) < 0)
            return false;
        remember(g_heldDeletes, receiver);
        return true;
    case QEvent::Quit:
        if (receiver != app || !anyHandlerWorking())
            return false;
        event->ignore();
        g_heldQuit = true;
        return true;
    default:
        return false;
    }
}

// Takes out of `held` what no working handler keeps any more, and carries each out with `act`.
template <typename T, typename Act>
void releaseDone(QList<QPointer<T>> &held, Act act)
{
    for (auto it = held.begin(); it != held.end();) {
        const QPointer<T> o = *it;
        if (o && busyFrame(o) >= 0) {
            ++it;
            continue;
        }
        it = held.erase(it);
        if (o)
            act(o);
    }
}

// What was held for handlers that are now done is carried out, from the event loop.
void releaseHeld()
{
    releaseDone(g_heldCloses, [](const QPointer<QWidget> &w) {
        QMetaObject::invokeMethod(
            w, [w] {
                if (w && w->isVisible())
                    w->close();
            },
            Qt::QueuedConnection);
    });
    releaseDone(g_heldDeletes, [](const QPointer<QObject> &o) { o->deleteLater(); });
    if (g_heldQuit && !anyHandlerWorking()) {
        g_heldQuit = false;
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}

bool anythingHeld()
{
    return g_heldQuit || !g_heldCloses.isEmpty() || !g_heldDeletes.isEmpty();
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installPasteGuard(this);
    installFigureFit(this);
    installPlainLabels(this);
}

bool handlerWorking() { return anyHandlerWorking(); }

bool takesItsOwnCloses(const QWidget *window) { return window && window->property(kGuardsOwnWork).toBool(); }

void guardsItsOwnWork(QWidget *window)
{
    if (window)
        window->setProperty(kGuardsOwnWork, true);
}

bool holdForWorkingHandler(QObject *receiver, QEvent *event)
{
    return receiver && hold(QCoreApplication::instance(), receiver, event);
}

HandlerFrame::HandlerFrame(QObject *receiver, QEvent *event)
{
    g_frames.push_back(Frame{QPointer<QWidget>(widgetOf(receiver)), deliveredByLoop(event), detail::yieldDepth});
}

HandlerFrame::~HandlerFrame()
{
    g_frames.pop_back();
    if (anythingHeld())
        releaseHeld();
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    if (holdForWorkingHandler(receiver, event))
        return true;
    const HandlerFrame frame(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showEscapedError(e);
    } catch (...) {
        prompter().msgBox(QStringLiteral("Pri delu programa je prišlo do nepričakovane napake. "
                                         "Program nadaljuje z delom."),
                          vbOKOnly | vbCritical, QStringLiteral("Napaka"));
    }
    // The event counts as handled: nothing else is to act on it half done.
    return true;
}

void showEscapedError(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const vb::Error *>(&e)) {
        showErrorBox(*error);
        return;
    }
    const QString text = dynamic_cast<const std::bad_alloc *>(&e)
        ? QStringLiteral("Za to delo je zmanjkalo pomnilnika. Program nadaljuje z delom.")
        : QStringLiteral("Pri delu programa je prišlo do nepričakovane napake (%1). Program nadaljuje z delom.")
              .arg(QString::fromLocal8Bit(e.what()));
    prompter().msgBox(text, vbOKOnly | vbCritical, QStringLiteral("Napaka"));
}

} // namespace ui
