#include "platform/ui/appstyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// An icon of the base style that is asked of it on first use.
class DeferredStyleIcon : public QIconEngine
{
public:
    DeferredStyleIcon(const QStyle *style, QStyle::StandardPixmap picture, const QWidget *widget)
        : style_(const_cast<QStyle *>(style)), picture_(picture), widget_(const_cast<QWidget *>(widget))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredStyleIcon"); }
    QIconEngine *clone() const override
    {
        // A copy made after the fetch takes the icon along and does not ask the style again; one
        // made earlier fetches for itself.
        auto *copy = new DeferredStyleIcon(style_, picture_, widget_);
        copy->icon_ = icon_;
        copy->read_ = read_;
        return copy;
    }

private:
    const QIcon &icon()
    {
        if (!read_) {
            // Set even when the style is gone: the icon then stays empty and is not tried again.
            read_ = true;
            if (style_) icon_ = style_->standardIcon(picture_, nullptr, widget_);
        }
        return icon_;
    }

    // QPointer turns null when its object is destroyed, which can happen before the icon is first
    // drawn.
    QPointer<QStyle> style_;
    QStyle::StandardPixmap picture_;
    QPointer<QWidget> widget_;
    QIcon icon_;
    bool read_ = false;
};

} // namespace

AppStyle::AppStyle() = default;

QIcon AppStyle::standardIcon(StandardPixmap picture, const QStyleOption *option, const QWidget *widget) const
{
    // The later fetch passes a null option, so a request that carries one is answered at once.
    if (!option && (picture == SP_ToolBarHorizontalExtensionButton || picture == SP_ToolBarVerticalExtensionButton))
        return QIcon(new DeferredStyleIcon(baseStyle(), picture, widget));
    return QProxyStyle::standardIcon(picture, option, widget);
}

} // namespace ui
