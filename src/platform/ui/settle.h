#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace ui {

// Lets the widgets repaint and lay themselves out in the middle of a handler. The user's keys,
// clicks and closes wait until the handler is done: taken here, they could close and destroy the
// window whose handler is still working.
inline void settle()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace ui
