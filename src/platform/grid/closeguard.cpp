/*
 * Puts a check in front of a window's close, and closes windows in an order that respects which
 * stands over which. A CloseGuard filters the close event of the window its control stands in, so
 * letGo() reaches the same check by calling close(). letGoOfWindows() sorts the open windows by
 * depth(), which reads their parents and the GoesBefore records left by letGoBefore(), and hands
 * them to letGo() one at a time.
 */
#include "platform/grid/closeguard.h"

#include "platform/grid/datagrid.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace grid {
namespace {

class CloseGuard : public QObject {
public:
    CloseGuard(QWidget *inside, std::function<bool()> mayClose)
        : QObject(inside), inside_(inside), mayClose_(std::move(mayClose))
    {
        inside->installEventFilter(this);
        watch();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == inside_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            watch();
        else if (watched == window_ && event->type() == QEvent::Close && inside_ && !mayClose_()) {
            // Both steps are needed: ignoring the event makes close() answer false, and returning
            // true keeps the window's own closeEvent from running.
            event->ignore();
            return true;
        }
        return false;
    }

private:
    void watch()
    {
        QWidget *w = inside_ ? inside_->window() : nullptr;
        if (w == window_)
            return;
        if (window_)
            window_->removeEventFilter(this);
        window_ = w;
        // The window's own control is no window of its own to guard.
        if (window_ && window_ != inside_)
            window_->installEventFilter(this);
    }

    QPointer<QWidget> inside_;
    QPointer<QWidget> window_;
    std::function<bool()> mayClose_;
};

} // namespace

void guardWindowClose(QWidget *inside, std::function<bool()> mayClose)
{
    if (inside)
        new CloseGuard(inside, std::move(mayClose));
}

bool letGo(QWidget *window)
{
    if (!window || !window->isVisible())
        return true;
    // A window set to delete itself on closing may be gone once close() returns, hence the guarded
    // pointer.
    QPointer<QWidget> w(window);
    if (w->close())
        return true;
    if (w) {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }
    return false;
}

namespace {

// The window a window is let go before, kept with it.
class GoesBefore : public QObject {
public:
    GoesBefore(QWidget *window, QWidget *owner) : QObject(window), owner(owner) {}
    QPointer<QWidget> owner;
};

// How many windows `w` stands in: a window opened over another closes before it, and so does one
// named to go before another.
int depth(const QWidget *w, int guard = 0)
{
    int n = 0;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow())
            ++n;
    // A window named to go before one of depth 1 gets at least 2. The limit of 8 ends the
    // recursion when two windows are each named to go before the other.
    if (guard < 8)
        for (const QObject *child : w->children())
            if (const auto *b = dynamic_cast<const GoesBefore *>(child); b && b->owner)
                n = std::max(n, depth(b->owner, guard + 1) + 1);
    return n;
}

} // namespace

void letGoBefore(QWidget *window, QWidget *owner)
{
    if (window && owner && window != owner)
        new GoesBefore(window, owner);
}

bool letGoOfWindows(QWidget *keep)
{
    QList<QWidget *> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == keep || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        open << w;
    }
    std::stable_sort(open.begin(), open.end(), [](const QWidget *a, const QWidget *b) { return depth(a) > depth(b); });
    // Closing one window can destroy others still in the list; their pointers turn null and are
    // passed over. Depths 0, 2 and 1 are asked in the order 2, 1, 0.
    QList<QPointer<QWidget>> asked(open.begin(), open.end());
    for (const QPointer<QWidget> &w : asked)
        if (w && !letGo(w))
            return false;
    return true;
}

bool settleOpenCells(QWidget *window)
{
    if (!window)
        return true;
    // The search also reaches into windows opened over this one, whose grids are not this window's
    // to settle.
    for (DataGrid *g : window->findChildren<DataGrid *>())
        if (g->window() == window && !g->commitOpenCell())
            return false;
    return true;
}

} // namespace grid
