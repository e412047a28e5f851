#pragma once
// For tests only (needs GoogleTest). Including this header anywhere in a test executable
// makes every scripted prompter without a handler of its own (the default prompter of the
// headless test run included) fail the running test on a prompt it has no fitting answer
// for. TestPrompter installs a scripted prompter as the process's prompter for its
// lifetime; an answer it queued but never used fails the test too.
#include "platform/ui/scriptedprompter.h"

#include <gtest/gtest.h>

namespace ui {

inline void failTestOnPromptProblem(const ScriptedPrompter::Call &c)
{
    ADD_FAILURE() << "Unexpected prompt (" << c.problem.toStdString() << "): "
                  << ScriptedPrompter::kindName(c.kind).toStdString() << " \""
                  << c.title.toStdString() << "\": " << c.text.toStdString();
}

inline const bool promptProblemsFailTests =
    (ScriptedPrompter::setDefaultProblemHandler(&failTestOnPromptProblem), true);

class TestPrompter : public ScriptedPrompter {
public:
    TestPrompter() : guard_(*this)
    {
        (void)promptProblemsFailTests;
        setProblemHandler(&failTestOnPromptProblem);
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
