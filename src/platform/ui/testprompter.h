#pragma once
// For tests only (needs GoogleTest): a scripted prompter installed as the process's
// prompter for the object's lifetime. A prompt without a fitting queued answer, and an
// answer queued but never used, fail the running test.
#include "platform/ui/scriptedprompter.h"

#include <gtest/gtest.h>

namespace ui {

class TestPrompter : public ScriptedPrompter {
public:
    TestPrompter() : guard_(*this)
    {
        setProblemHandler([](const Call &c) {
            ADD_FAILURE() << "Unexpected prompt (" << c.problem.toStdString() << "): "
                          << kindName(c.kind).toStdString() << " \"" << c.title.toStdString()
                          << "\": " << c.text.toStdString();
        });
    }
    ~TestPrompter() override
    {
        if (pendingAnswers() > 0 && checkUnused_)
            ADD_FAILURE() << pendingAnswers() << " queued prompt answer(s) were never used";
    }
    // For a test that queues answers for prompts that may or may not come.
    void allowUnusedAnswers() { checkUnused_ = false; }

private:
    PrompterGuard guard_;
    bool checkUnused_ = true;
};

} // namespace ui
