#pragma once

#include "platform/vb/doevents.h"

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

namespace detail {
// How many yields to the user are running one inside the other.
inline int &yieldDepth = vb::doEventsDepth;
} // namespace detail

// Stands around an event loop of a handler's own (a wait on a QEventLoop): while it runs, the
// handler yields to the user as in yieldToUser().
class UserYield {
public:
    UserYield() { ++detail::yieldDepth; }
    ~UserYield() { --detail::yieldDepth; }
    UserYield(const UserYield &) = delete;
    UserYield &operator=(const UserYield &) = delete;
};

// Lets every pending event run in the middle of a handler, the user's keys and clicks too (a
// "Prekini" button, a progress window). A close, a deferred delete or the program's end that
// reaches a window whose handler is still on the stack waits until that handler is done (the
// application object holds it): the work never loses the window under it.
inline void yieldToUser()
{
    const UserYield yielding;
    QCoreApplication::processEvents();
}

} // namespace ui
