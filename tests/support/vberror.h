#pragma once
// The number of the vb::Error a call raises, for tests of every layer.
#include "platform/vb/error.h"

#include <QString>

#include <functional>

namespace testsupport {

// Runs `f` and returns the number of the vb::Error it raised, or 0 when it raised none. The
// error's description goes to `description` when one is given.
inline long errorOf(const std::function<void()> &f, QString *description = nullptr)
{
    try {
        f();
    } catch (const vb::Error &e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

} // namespace testsupport
