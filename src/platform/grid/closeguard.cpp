#include "platform/grid/closeguard.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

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

} // namespace grid
