#pragma once
// Places and sizes of the graph windows are designed in twips (15 to a pixel on screen).
#include <QRect>
#include <QWidget>

namespace graphs {

constexpr int kTwipsPerPixel = 15;
inline int px(int twips) { return twips / kTwipsPerPixel; }
inline int twips(int pixels) { return pixels * kTwipsPerPixel; }
inline void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

} // namespace graphs
