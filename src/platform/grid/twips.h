#pragma once
// Twips, the unit of every position and size the windows are laid out in, and screen pixels.
// One pixel is 15 twips at the 96 dots per inch the program's layouts assume.
#include <QPoint>
#include <QRect>
#include <QSize>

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

// Pixels to twips (exact).
constexpr int toTwips(int pixels) { return pixels * kTwipsPerPixel; }
QPoint toTwips(const QPoint &pixels);
QSize toTwips(const QSize &pixels);
QRect toTwips(const QRect &pixels);

} // namespace grid
