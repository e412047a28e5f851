/*
 * Finds the active X11 window, reads a window's caption and types key events into whichever window
 * is active, through libxdo. Each call opens its own display connection and closes it on return,
 * so the calls share no state. Without a connection they give 0, an empty caption or false.
 */
#include "platform/keys/activewindow.h"

#include "platform/keys/window.h"

#include <QByteArray>

#include <cstdlib>

extern "C" {
#include <xdo.h>
}

namespace keys {
namespace {

struct Xdo {
    xdo_t *x = nullptr;
    Xdo() : x(x11Available() ? xdo_new(nullptr) : nullptr) {}
    ~Xdo()
    {
        if (x)
            xdo_free(x);
    }
};

} // namespace

unsigned long activeWindow()
{
    Xdo xdo;
    if (!xdo.x)
        return 0;
    Window w = 0;
    if (xdo_get_active_window(xdo.x, &w) != 0 || w == 0) {
        w = 0;
        if (xdo_get_focused_window_sane(xdo.x, &w) != 0)
            w = 0;
    }
    return w;
}

QString windowCaption(unsigned long window, int maxChars)
{
    Xdo xdo;
    if (!xdo.x || window == 0)
        return {};
    unsigned char *name = nullptr;
    int length = 0;
    int type = 0;
    QString caption;
    if (xdo_get_window_name(xdo.x, Window(window), &name, &length, &type) == 0 && name)
        caption = QString::fromUtf8(reinterpret_cast<const char *>(name), length);
    std::free(name); // Xlib's XFree is free()
    return caption.left(maxChars);
}

bool sendToActiveWindow(const KeyEvents &events)
{
    Xdo xdo;
    if (!xdo.x)
        return false;
    for (const KeyEvent &e : events) {
        const QByteArray name = keysymName(e).toLatin1();
        // An event without a keysym name is skipped and the rest still go out; the true result
        // tells only that a connection was opened.
        if (name.isEmpty())
            continue;
        if (e.down)
            xdo_send_keysequence_window_down(xdo.x, CURRENTWINDOW, name.constData(), 0);
        else
            xdo_send_keysequence_window_up(xdo.x, CURRENTWINDOW, name.constData(), 0);
    }
    return true;
}

} // namespace keys
