/*
 * Converts points, sizes and rectangles number by number; to pixels each rounds by itself, so left
 * 7 and width 7 give 0 and 0, though 14 rounds to 1.
 */
#include "platform/grid/twips.h"

namespace grid {

QPoint toPixels(const QPoint &t) { return {toPixels(t.x()), toPixels(t.y())}; }
QSize toPixels(const QSize &t) { return {toPixels(t.width()), toPixels(t.height())}; }
QRect toPixels(const QRect &t) { return {toPixels(t.topLeft()), toPixels(t.size())}; }

QPoint toTwips(const QPoint &p) { return {toTwips(p.x()), toTwips(p.y())}; }
QSize toTwips(const QSize &p) { return {toTwips(p.width()), toTwips(p.height())}; }
QRect toTwips(const QRect &p) { return {toTwips(p.topLeft()), toTwips(p.size())}; }

} // namespace grid
