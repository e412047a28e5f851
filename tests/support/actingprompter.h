#pragma once
// A prompter that lets the test act at the moment a message box comes up: another program lets go
// of the database, the test changes what the box answers for, before the box is answered.
#include "support/testprompter.h"

#include <functional>

namespace testsupport {

struct ActingPrompter : ui::TestPrompter {
    std::function<void()> onMessage;
    // When set, a box past this many is answered "Prekliči": a window that asks again and again
    // while the database stays held fails its case rather than looping.
    int cancelAfter = 0;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        if (onMessage)
            onMessage();
        if (cancelAfter > 0 && calls().size() > size_t(cancelAfter))
            return ui::vbCancel;
        return ui::TestPrompter::msgBox(text, style, title);
    }
};

} // namespace testsupport
