/*
 * Works out picker places and sizes by integer arithmetic, without keeping any state. Both picker
 * functions start from a wanted width, settle the side and share openLeft and capHeight;
 * clampToScreen is a separate last step that corrects results too small or off the screen.
 */
#include "dialogs/pickergeometry.h"

#include <algorithm>

namespace dialogs {

namespace {

int heightOf(const PickerInput &in)
{
    return 350 + in.rowHeight * (1 + in.visibleRows);
}

// The width to the left of Left: the whole width, or what is left to the screen's edge.
void openLeft(PickerGeometry &g, int width)
{
    // Left 3000 with width 2000 opens at 1000; with width 3500 it is cut to 3000 and opens at 0.
    g.width = g.left - width > 0 ? width : g.left;
    g.left -= g.width;
}

void capHeight(PickerGeometry &g, const PickerInput &in)
{
    g.height = heightOf(in);
    // Top 5000 and height 2150 with maxh 6000 leave a height of 1000.
    if (g.top + g.height > in.maxh && in.maxh >= 1)
        g.height = in.maxh - g.top;
}

} // namespace

PickerGeometry comboPickerGeometry(const PickerInput &in)
{
    PickerGeometry g;
    g.left = in.left;
    g.top = in.top;
    g.levo = in.levo;
    const int width = 600 + in.columnsWidth;
    if (in.levo) {
        openLeft(g, width);
    } else {
        g.width = width;
        if (in.left + width > in.maxw && in.maxw > 0)
            g.width = in.maxw - in.left;
    }
    capHeight(g, in);
    return g;
}

PickerGeometry cellLookupGeometry(const PickerInput &in, int targetColumnWidth)
{
    PickerGeometry g;
    g.left = in.left;
    g.top = in.top;
    g.levo = in.levo;
    int width = 600 + in.columnsWidth;
    if (!g.levo && g.left + width > in.maxw) {
        // With maxw 10000 and width 7000, left 4000 has 6000 on its right and is cut to that; left
        // 7000 has only 3000, so the list turns left.
        if (in.maxw - g.left > g.left) {
            width = in.maxw - g.left;
        } else {
            g.left += targetColumnWidth;
            g.levo = true;
        }
    }
    if (g.levo) {
        openLeft(g, width);
    } else {
        g.width = width;
        if (g.left + width > in.maxw && in.maxw >= 1)
            g.width = in.maxw - g.left;
    }
    capHeight(g, in);
    return g;
}

PickerGeometry clampToScreen(PickerGeometry g, int rowHeight, int screenLeft, int screenTop, int screenWidth,
                             int screenHeight)
{
    const int minWidth = 600;
    const int minHeight = 350 + 2 * rowHeight;
    // std::clamp needs its lower bound not above the upper one; the inner max ensures that on a
    // tiny screen.
    g.width = std::clamp(g.width, minWidth, std::max(minWidth, screenWidth));
    g.height = std::clamp(g.height, minHeight, std::max(minHeight, screenHeight));
    // Past the screen's right or bottom edge it is cut there, or moved in when that would
    // leave it too small.
    const int right = screenLeft + screenWidth, bottom = screenTop + screenHeight;
    if (g.left + g.width > right) {
        if (right - g.left >= minWidth)
            g.width = right - g.left;
        else
            g.left = right - g.width;
    }
    if (g.top + g.height > bottom) {
        if (bottom - g.top >= minHeight)
            g.height = bottom - g.top;
        else
            g.top = bottom - g.height;
    }
    // Done last, so the left and top edges win when the window is larger than the screen.
    g.left = std::max(g.left, screenLeft);
    g.top = std::max(g.top, screenTop);
    return g;
}

} // namespace dialogs
