#include "platform/ui/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

QMargins marginsOf(const QWidget &w)
{
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

} // namespace

QMargins frameMargins(const QWidget &w)
{
    if (w.isVisible()) {
        const QMargins own = marginsOf(w);
        if (!own.isNull())
            return own;
    }
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &w || !other->isVisible() || other->windowType() != Qt::Window)
            continue;
        const QMargins m = marginsOf(*other);
        if (!m.isNull())
            return m;
    }
    return {};
}

void placeFrame(QWidget &w, QPoint frameTopLeft)
{
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const QMargins m = frameMargins(w);
    int x = frameTopLeft.x(), y = frameTopLeft.y();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        const QSize frame = w.size().grownBy(m);
        x = std::max(avail.left(), std::min(x, avail.left() + avail.width() - frame.width()));
        y = std::max(avail.top(), std::min(y, avail.top() + avail.height() - frame.height()));
    }
    // With a known frame the inner area goes where the frame leaves it. A window not framed yet
    // is placed by its frame through the window system (a plain move of a created window would
    // put its inner area there and its title bar above).
    if (!m.isNull())
        w.setGeometry(QRect(QPoint(x + m.left(), y + m.top()), w.size()));
    else if (w.testAttribute(Qt::WA_WState_Created) && w.windowHandle())
        w.windowHandle()->setFramePosition(QPoint(x, y));
    else
        w.move(x, y);
}

void placeFrameCentred(QWidget &w, int belowTop)
{
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QMargins m = frameMargins(w);
    const int frameWidth = w.width() + m.left() + m.right();
    placeFrame(w, QPoint(avail.left() + (avail.width() - frameWidth) / 2, avail.top() + belowTop));
}

} // namespace ui
