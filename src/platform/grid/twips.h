#pragma once
// Twips, the unit of every position and size the windows are laid out in, and screen pixels.
// One pixel is 15 twips at the 96 dots per inch the program's layouts assume.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <type_traits>
#include <utility>

namespace grid {

constexpr int kTwipsPerPixel = 15;

// Twips to pixels, rounded to the nearest pixel (half a pixel away from zero).
constexpr int toPixels(int twips)
{
    const int half = kTwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / kTwipsPerPixel : -((-twips + half) / kTwipsPerPixel);
}
QPoint toPixels(const QPoint &twips);
QSize toPixels(const QSize &twips);
QRect toPixels(const QRect &twips);

// The roundings the windows were laid out with. A window keeps the one it was drawn with, so that
// none of its controls moves by a pixel.
enum class Rounding {
    Nearest,   // half a pixel away from zero, as toPixels
    Truncated, // towards zero: twips / 15
    HalfUp,    // (twips + 7) / 15, in C's integer division
};

constexpr int toPixelsTruncated(int twips) { return twips / kTwipsPerPixel; }
constexpr int toPixelsHalfUp(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr int toPixels(int twips, Rounding rounding)
{
    switch (rounding) {
    case Rounding::Truncated:
        return toPixelsTruncated(twips);
    case Rounding::HalfUp:
        return toPixelsHalfUp(twips);
    case Rounding::Nearest:
        break;
    }
    return toPixels(twips);
}

// A rectangle given in twips, each of its four numbers converted with the rounding.
inline QRect toPixels(int left, int top, int width, int height, Rounding rounding)
{
    return QRect(toPixels(left, rounding), toPixels(top, rounding), toPixels(width, rounding),
                 toPixels(height, rounding));
}

// Puts a control where a layout in twips wants it.
inline void place(QWidget *w, int left, int top, int width, int height, Rounding rounding = Rounding::Nearest)
{
    w->setGeometry(toPixels(left, top, width, height, rounding));
}

// A control with its object name, made as W(args..., parent).
template <class W, class... A>
W *make(QWidget *parent, const QString &name, A &&...args)
{
    auto *w = new W(std::forward<A>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// A control with its object name and caption: the text of a button or label, the title of a group box.
template <class W>
W *makeCaptioned(QWidget *parent, const QString &name, const QString &caption = {})
{
    auto *w = new W(parent);
    w->setObjectName(name);
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        w->setText(caption);
    else if constexpr (std::is_same_v<W, QGroupBox>)
        w->setTitle(caption);
    return w;
}

// Pixels to twips (exact).
constexpr int toTwips(int pixels) { return pixels * kTwipsPerPixel; }
QPoint toTwips(const QPoint &pixels);
QSize toTwips(const QSize &pixels);
QRect toTwips(const QRect &pixels);

} // namespace grid
