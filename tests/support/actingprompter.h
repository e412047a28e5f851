#pragma once
// A prompter that lets the test act at the moment a message box comes up: another program lets go
// of the database, the test changes what the box answers for, before the box is answered.
#include "support/testprompter.h"

#include <functional>

namespace testsupport {

struct ActingPrompter : ui::TestPrompter {
    std::function<void()> onMessage;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        if (onMessage)
            onMessage();
        return ui::TestPrompter::msgBox(text, style, title);
    }
};

} // namespace testsupport
