/*
 * Positions top-level windows by their outer frame. placeFrameCentred, placeOverCaller and
 * keepOnScreen work out a target corner and hand it to placeFrame, which limits it to the screen's
 * available area and does the move; the frame's size comes from frameMargins. An event filter on
 * the application applies the placement when a window is shown.
 */
#include "platform/ui/placement.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <QEvent>
#include <QObject>

#include <algorithm>

namespace ui {

namespace {

// A frame at (100, 100) around an inner area at (104, 130) gives left 4 and top 30; without a
// frame all four are 0.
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
        // A window can already count as visible during its first show while its frame is still
        // unknown; zero margins then lead on to the other windows.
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
        // The lower limit is applied last, so a frame too large for the area keeps its left edge:
        // in an area from 0 to 1920, x 1500 becomes 1120 for a width of 800, but 0 for a width of
        // 2000.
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

namespace {

bool placedByProgram(const QWidget &w)
{
    return w.isWindow() && (w.windowType() == Qt::Window || w.windowType() == Qt::Dialog);
}

} // namespace

void placeOverCaller(QWidget &w)
{
    QWidget *over = w.parentWidget() ? w.parentWidget()->window() : QApplication::activeWindow();
    // A hidden window, or w itself when it is the active one, gives no place to centre over, so
    // the screen is used.
    if (over == &w || (over && !over->isVisible()))
        over = nullptr;
    const QMargins m = frameMargins(w);
    const QSize frame = w.size().grownBy(m);
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    placeFrame(w, QPoint(area.left() + (area.width() - frame.width()) / 2,
                         area.top() + (area.height() - frame.height()) / 2));
    // Moving through the native window in placeFrame does not set this flag. Without it a later
    // show would centre the window again.
    w.setAttribute(Qt::WA_Moved);
}

void keepOnScreen(QWidget &w)
{
    if (!w.isWindow())
        return;
    switch (w.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SubWindow:
    case Qt::SplashScreen:
        return;
    default:
        break;
    }
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins m = frameMargins(w);
    // Built from the margins because frameGeometry equals the inner area until the window is
    // framed.
    const QRect frame = w.geometry().marginsAdded(m);
    const QRect avail = screen->availableGeometry();
    const bool fitsWide = frame.width() <= avail.width(), fitsHigh = frame.height() <= avail.height();
    // The right and bottom edges count only where the frame fits; a window larger than the area
    // would otherwise be moved at every show.
    const bool outside = frame.left() < avail.left() || frame.top() < avail.top()
                         || (fitsWide && frame.right() > avail.right()) || (fitsHigh && frame.bottom() > avail.bottom());
    if (outside)
        placeFrame(w, frame.topLeft());
}

namespace {

class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The application's filter sees the events of child widgets and plain objects too, so the
        // type is checked before the cast.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->isWindow())
                return false;
            // A dialog of a parent without a place of its own is centred over the parent by its
            // own show, which follows this event (and sizes a message box first) and keeps it on
            // the screen.
            if (!w->testAttribute(Qt::WA_Moved) && w->parentWidget() && qobject_cast<QDialog *>(w))
                return false;
            if (!w->testAttribute(Qt::WA_Moved) && placedByProgram(*w))
                placeOverCaller(*w);
            keepOnScreen(*w);
        }
        return false;
    }
};

} // namespace

void keepWindowsOnScreen(QApplication &app)
{
    static OnScreenKeeper *keeper = nullptr;
    // A second call must not add another keeper, which would handle each show twice.
    if (keeper)
        return;
    keeper = new OnScreenKeeper(&app);
    app.installEventFilter(keeper);
}

} // namespace ui
