#include "xdisplay/windowwalk.h"

#include "xdisplay/realinput.h"

#include "shell/windowregistry.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace xdisplay::walk {

namespace {

class WalkTiming {
public:
    explicit WalkTiming(qint64 &into) : into_(into) { t_.start(); }
    ~WalkTiming() { into_ += t_.elapsed(); }

private:
    qint64 &into_;
    QElapsedTimer t_;
};

} // namespace

// The errors that escaped a command: in the program each would end it.
QStringList &escaped()
{
    static QStringList e;
    return e;
}

// Runs a click or a key as the event loop would, keeping what escapes it.
void guarded(const QString &where, const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        escaped() << where + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        escaped() << where;
    }
}

QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

std::string Spent::text() const
{
    const auto s = [](qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1).toStdString(); };
    return "time " + s(total.elapsed()) + " s: " + std::to_string(settles) + " passes after input " + s(settling)
         + " s, opening windows " + s(opening) + " s, closing them " + s(closing) + " s";
}

Spent &spent()
{
    static Spent s;
    return s;
}

// Everything the walk's input and clicks set off is handled, windows closed meanwhile deleted.
// The walk types with QTest into the program's own widgets, not through the X server: what its
// keys set off is sent at once or posted, and runs within a few passes of the event loop (a
// handler's own posts in the next pass). No time is waited for: a fixed pause after every box
// and button was most of the walk's time. What comes from the server (a window activated) is
// waited for where it is needed, as the event itself.
void settleEvents()
{
    WalkTiming t(spent().settling);
    ++spent().settles;
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Keys and the focus reach the boxes of the active window only: a window just shown is waited
// for until the window manager has framed it and answered the program's request to activate it
// (one it did not make active is walked as it stands).
void waitActive(QWidget *w)
{
    QPointer<QWidget> guard(w);
    if (guard && guard->isVisible() && !guard->isActiveWindow() && xdisplay::waitFramed(guard))
        xdisplay::drain();
}

// The windows the walk let go of by their own cancel button, and those it had to delete.
QStringList &letGo()
{
    static QStringList l;
    return l;
}

// A window's button that drops what was typed into it ("Opusti", "Prekliči").
QPushButton *cancelButtonOf(QWidget *w)
{
    static const QRegularExpression re(QStringLiteral("^(Opusti|Prekliči|Preklic)\\b"), QRegularExpression::CaseInsensitiveOption);
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible() && b->isEnabled() && QString(b->text()).remove(QLatin1Char('&')).trimmed().contains(re))
            return b;
    return nullptr;
}

// Closes every window but those kept, as a user would. A window with typing pending refuses to
// close (a plan window sends the user to "Shrani" or "Opusti", the walk's prompter answers every
// question the cautious way): its typing is dropped by its own cancel button and it is closed
// again; one that still stays is deleted. No window the walk typed into outlives the walk: one
// left open would be handed, with its place and its typing, to whoever opens it next in the
// same program.
void closeAllBut(const QSet<QWidget *> &keep)
{
    WalkTiming t(spent().closing);
    for (int round = 0; round < 3; ++round) {
        const QSet<QWidget *> shown = shownWindows() - keep;
        if (shown.isEmpty())
            return;
        // Guarded before the first is closed: closing one window may delete another.
        const QList<QPointer<QWidget>> left(shown.begin(), shown.end());
        for (QPointer<QWidget> w : left) {
            if (!w || !w->isVisible())
                continue;
            if (round > 0) {
                if (QPointer<QPushButton> cancel = cancelButtonOf(w)) {
                    letGo() << w->objectName() + QStringLiteral(" by \"") + QString(cancel->text()).remove(QLatin1Char('&')).trimmed()
                                   + QLatin1Char('"');
                    guarded(w->objectName() + QStringLiteral(" cancel"), [&] { cancel->click(); });
                }
            }
            if (w)
                guarded(w->objectName() + QStringLiteral(" close"), [&] { w->close(); });
        }
        settleEvents();
    }
    const QSet<QWidget *> stayed = shownWindows() - keep;
    for (QPointer<QWidget> w : QList<QWidget *>(stayed.begin(), stayed.end())) {
        if (!w)
            continue;
        letGo() << w->objectName() + QStringLiteral(" deleted");
        delete w.data();
    }
    settleEvents();
}

// Shows a registered window afresh.
QWidget *open(const QString &name)
{
    WalkTiming t(spent().opening);
    QWidget *w = shell::WindowRegistry::instance().show(name);
    settleEvents();
    if (w)
        waitActive(w);
    return w;
}


// The registered windows a walk takes, in the order of their names. A long walk is run in parts,
// each in a program of its own: ZEV_WALK_PART="k/n" takes every n-th window from the k-th on
// (so a window registered later falls into one of the parts by itself). ZEV_WALK_ONLY, a list
// of names separated by commas, takes those windows only (to look at one while mending it).
QStringList walkedWindows()
{
    QStringList names = shell::WindowRegistry::instance().names();
    const QString only = qEnvironmentVariable("ZEV_WALK_ONLY");
    if (!only.isEmpty()) {
        const QStringList wanted = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
        names.removeIf([&](const QString &n) { return !wanted.contains(n); });
    }
    const QStringList part = qEnvironmentVariable("ZEV_WALK_PART").split(QLatin1Char('/'));
    bool okPart = false, okParts = false;
    const int k = part.value(0).toInt(&okPart), n = part.value(1).toInt(&okParts);
    if (part.size() == 2 && okPart && okParts && n > 0 && k >= 1 && k <= n) {
        QStringList taken;
        for (int i = k - 1; i < names.size(); i += n)
            taken << names[i];
        names = taken;
    }
    return names;
}


void forEachPage(QWidget *w, const std::function<void(QTabWidget *tabs, int page)> &visit)
{
    QPointer<QWidget> window(w);
    QList<std::pair<QPointer<QTabWidget>, int>> pages{{nullptr, 0}};
    for (QTabWidget *t : w->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            pages.append({t, i});
    for (const auto &[tabs, page] : pages) {
        if (!window)
            return;
        if (tabs.isNull() && page != 0)
            continue;
        if (tabs) {
            tabs->setCurrentIndex(page);
            settleEvents();
        }
        visit(tabs, page);
    }
}

QList<QPushButton *> buttonsOf(QWidget *w)
{
    QList<QPushButton *> out;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible() && b->isEnabled())
            out << b;
    return out;
}

static QList<QAction *> menuActions(QMenu *menu, const QString &prefix, QList<QString> &paths)
{
    QList<QAction *> out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString path = prefix + QStringLiteral(" › ") + QString(a->text()).remove(QLatin1Char('&'));
        if (a->menu()) {
            out << menuActions(a->menu(), path, paths);
        } else {
            out << a;
            paths << path;
        }
    }
    return out;
}

QList<std::pair<Trigger, std::function<void()>>> triggersOf(QWidget *w)
{
    QList<std::pair<Trigger, std::function<void()>>> out;
    const auto bars = w->findChildren<QToolBar *>();
    for (int b = 0; b < bars.size(); ++b) {
        const auto actions = bars[b]->actions();
        for (int a = 0; a < actions.size(); ++a) {
            QPointer<QAction> act = actions[a];
            if (act->isSeparator() || !act->isVisible() || !act->isEnabled())
                continue;
            out.push_back({{Trigger::Tool, QStringLiteral("%1/%2 %3").arg(b).arg(a).arg(act->text())}, [act] {
                               if (act)
                                   act->trigger();
                           }});
        }
    }
    for (QMenuBar *bar : w->findChildren<QMenuBar *>()) {
        for (QAction *top : bar->actions()) {
            if (!top->menu() || !top->isVisible() || !top->isEnabled())
                continue;
            QList<QString> paths;
            const QList<QAction *> actions = menuActions(top->menu(), QString(top->text()).remove(QLatin1Char('&')), paths);
            for (int i = 0; i < actions.size(); ++i) {
                QPointer<QAction> act = actions[i];
                if (!act->isVisible() || !act->isEnabled())
                    continue;
                out.push_back({{Trigger::Menu, paths[i]}, [act] {
                                   if (act)
                                       act->trigger();
                               }});
            }
        }
    }
    for (QPushButton *b : buttonsOf(w)) {
        QPointer<QPushButton> button = b;
        out.push_back({{Trigger::Push, b->objectName() + QLatin1Char(' ') + b->text()}, [button] {
                           if (button)
                               button->click();
                       }});
    }
    return out;
}

// The command of a fresh copy of the window found by the same path; empty when it is not there.
std::function<void()> fireOf(QWidget *w, const Trigger &trigger)
{
    for (const auto &[t, f] : triggersOf(w))
        if (t.kind == trigger.kind && t.path == trigger.path)
            return f;
    return {};
}

// A dialog is told by its class, name and caption.
QString dialogKey(QWidget *d)
{
    return QString::fromLatin1(d->metaObject()->className()) + QLatin1Char('/') + d->objectName() + QLatin1Char('/')
         + d->windowTitle();
}

DialogCatcher::DialogCatcher()
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        if (busy_ || !modal) {
            // A box or window the dialog's own buttons open: closed.
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
            return;
        }
        busy_ = true;
        QPointer<QWidget> guard(m);
        modal(m);
        busy_ = false;
        if (guard && guard->isVisible()) {
            if (auto *d = qobject_cast<QDialog *>(guard.data()))
                d->reject();
            else
                guard->close();
        }
    });
    timer_.start();
}

QList<QWidget *> newDialogs(const QSet<QWidget *> &before, QWidget *window)
{
    QList<QWidget *> out;
    const QList<QWidget *> registered = shell::WindowRegistry::instance().openWindows();
    for (QWidget *w : shownWindows())
        if (!before.contains(w) && w != window && !registered.contains(w))
            out << w;
    return out;
}

void forEveryCommand(const QSet<QWidget *> &before, DialogCatcher &catcher, const std::function<void(QWidget *window, const QString &name)> &opened,
                     const std::function<void(QWidget *dialog, const QString &name, const Trigger &trigger, bool modal)> &shown)
{
    for (const QString &name : walkedWindows()) {
        QPointer<QWidget> w = open(name);
        if (!w)
            continue;
        if (opened)
            opened(w, name);
        const auto triggers = triggersOf(w);
        closeAllBut(before);
        for (const auto &[trigger, unused] : triggers) {
            w = open(name);
            if (!w)
                break;
            const std::function<void()> fire = fireOf(w, trigger);
            if (!fire) {
                closeAllBut(before);
                continue;
            }
            const QSet<QWidget *> windows = shownWindows();
            const Trigger &firedBy = trigger;
            catcher.modal = [&](QWidget *m) { shown(m, name, firedBy, true); };
            guarded(name + QStringLiteral(" › ") + trigger.path, fire);
            settleEvents();
            catcher.modal = nullptr;
            for (QPointer<QWidget> d : newDialogs(windows, w))
                if (d)
                    shown(d, name, trigger, false);
            closeAllBut(before);
        }
    }
}

} // namespace xdisplay::walk
