/*
 * Draws a whole number as its share of a range. The setters store their value and ask for a
 * repaint, and paintEvent() turns fraction() into a bar height or a needle angle. setValue() and
 * setRange() keep the value between the bounds, so the fraction stays within 0 to 1.
 */
#include "platform/ui/gauge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

Gauge::Gauge(QWidget *parent) : QWidget(parent) {}

void Gauge::setValue(int value)
{
    value = std::clamp(value, min_, max_);
    if (value == value_)
        return;
    value_ = value;
    update();
}

void Gauge::setRange(int min, int max)
{
    // The bounds are put in order first, as std::clamp needs; a value of 80 becomes 50 when the
    // range shrinks to 0 to 50.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    value_ = std::clamp(value_, min_, max_);
    update();
}

void Gauge::setForeColor(const QColor &c)
{
    fore_ = c;
    update();
}

void Gauge::setStyle(Style s)
{
    style_ = s;
    update();
}

void Gauge::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

double Gauge::fraction() const
{
    // A range of one value would divide by zero, so it draws as empty.
    return max_ == min_ ? 0.0 : double(value_ - min_) / double(max_ - min_);
}

void Gauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!picture_.isNull())
        p.drawPixmap(rect(), picture_);
    else
        p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);

    if (style_ == Style::Bar) {
        const QRectF inner = r.adjusted(3, 3, -3, -3);
        const double h = inner.height() * fraction();
        p.fillRect(QRectF(inner.left(), inner.bottom() - h, inner.width(), h), fore_);
        return;
    }
    // The needle turns from the left (the least value) over the top to the right.
    const QPointF centre(r.center().x(), r.bottom() - r.height() * 0.15);
    const double radius = std::min(r.width() / 2.0, r.height() * 0.8) - 4;
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    for (int i = 0; i <= 10; ++i) {
        const double a = std::numbers::pi * (1.0 - i / 10.0);
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * radius * 0.88, centre + dir * radius);
    }
    // A fraction of 0 gives pi (left), 0.5 gives pi/2 (straight up) and 1 gives 0 (right); the
    // sine is negated because y grows downwards.
    const double a = std::numbers::pi * (1.0 - fraction());
    p.setPen(QPen(fore_, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.85);
    p.setBrush(fore_);
    p.drawEllipse(centre, 3, 3);
}

} // namespace ui
