/*
 * Finds another program's window by its title, brings it to the front and types key events into it
 * through libxdo. sendToWindow opens a connection for the one call and sends to the current
 * window, not to the handle it found, so activating the window and waiting for it must come before
 * the first key. keysymName supplies the name for each event, and events with an empty name are
 * skipped.
 */
#include "platform/keys/window.h"

#include <QByteArray>

extern "C" {
#include <xdo.h>
}

namespace keys {

QString keysymName(const KeyEvent &e)
{
    if (e.vk == 0) {
        const ushort u = e.ch.unicode();
        // Control characters, 0x7F to 0x9F included, have no name.
        if (u < 0x20 || (u > 0x7e && u < 0xa0)) return {};
        // Four hexadecimal digits after a "U": "A" gives U0041 and "č" gives U010D.
        return QLatin1Char('U') + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    }
    switch (e.vk) {
    case 3: return QStringLiteral("Cancel");
    case 8: return QStringLiteral("BackSpace");
    case 9: return QStringLiteral("Tab");
    case 12: return QStringLiteral("Clear");
    case 13: return QStringLiteral("Return");
    // The lower-case modifier names are aliases that libxdo itself resolves, not X keysyms.
    case 16: return QStringLiteral("shift");
    case 17: return QStringLiteral("ctrl");
    case 18: return QStringLiteral("alt");
    case 19: return QStringLiteral("Pause");
    case 20: return QStringLiteral("Caps_Lock");
    case 27: return QStringLiteral("Escape");
    case 32: return QStringLiteral("space");
    case 33: return QStringLiteral("Prior");
    case 34: return QStringLiteral("Next");
    case 35: return QStringLiteral("End");
    case 36: return QStringLiteral("Home");
    case 37: return QStringLiteral("Left");
    case 38: return QStringLiteral("Up");
    case 39: return QStringLiteral("Right");
    case 40: return QStringLiteral("Down");
    case 41: return QStringLiteral("Select");
    case 42:
    case 44: return QStringLiteral("Print");
    case 43: return QStringLiteral("Execute");
    case 45: return QStringLiteral("Insert");
    case 46: return QStringLiteral("Delete");
    case 47: return QStringLiteral("Help");
    case 106: return QStringLiteral("KP_Multiply");
    case 107: return QStringLiteral("KP_Add");
    case 108: return QStringLiteral("KP_Separator");
    case 109: return QStringLiteral("KP_Subtract");
    case 110: return QStringLiteral("KP_Decimal");
    case 111: return QStringLiteral("KP_Divide");
    case 144: return QStringLiteral("Num_Lock");
    case 145: return QStringLiteral("Scroll_Lock");
    default: break;
    }
    if (e.vk >= 96 && e.vk <= 105) return QStringLiteral("KP_%1").arg(e.vk - 96);
    if (e.vk >= 112 && e.vk <= 127) return QStringLiteral("F%1").arg(e.vk - 111);
    // The mouse button codes 1, 2 and 4 and vk::Unknown end here.
    return {};
}

// Looks only at the variable and does not connect, so callers still check the result of xdo_new.
bool x11Available() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

bool sendToWindow(const QString &titlePattern, const KeyEvents &events)
{
    if (!x11Available()) return false;
    xdo_t *xdo = xdo_new(nullptr);
    if (!xdo) return false;
    const QByteArray pattern = titlePattern.toUtf8();
    xdo_search_t search{};
    // Points into pattern, which must therefore live until the search is done.
    search.winname = pattern.constData();
    search.searchmask = SEARCH_NAME;
    // No limit on depth, so nested windows are searched too.
    search.max_depth = -1;
    search.require = xdo_search::SEARCH_ANY;
    search.limit = 1;
    Window *found = nullptr;
    unsigned int count = 0;
    bool ok = false;
    if (xdo_search_windows(xdo, &search, &found, &count) == 0 && count > 0) {
        const Window w = found[0];
        xdo_activate_window(xdo, w);
        xdo_wait_for_window_active(xdo, w, 1);
        for (const KeyEvent &e : events) {
            const QByteArray name = keysymName(e).toLatin1();
            if (name.isEmpty()) continue;
            if (e.down) xdo_send_keysequence_window_down(xdo, CURRENTWINDOW, name.constData(), 0);
            else xdo_send_keysequence_window_up(xdo, CURRENTWINDOW, name.constData(), 0);
        }
        // Tells that a window was found; the results of the single sends are not looked at.
        ok = true;
    }
    // The search allocates the list; without one this is still null, which free accepts.
    free(found);
    xdo_free(xdo);
    return ok;
}

} // namespace keys
