#include "shell/picturebutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace shell {

void PictureButton::showEvent(QShowEvent *e)
{
    if (!hasPicture_) {
        setIcon(style()->standardIcon(picture_));
        hasPicture_ = true;
    }
    QPushButton::showEvent(e);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);

    const QRect area = rect().adjusted(4, 4, -4, -4);
    const int iconSide = 28;
    const QRect iconRect(area.center().x() - iconSide / 2, area.top() + 2, iconSide, iconSide);
    icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect(area.left(), iconRect.bottom() + 2, area.width(), area.bottom() - iconRect.bottom() - 2);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace shell
