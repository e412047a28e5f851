#pragma once
// The commands of a window that may delete or replace rows (a menu entry, a toolbar button or a
// push button whose caption or description names a delete, a rebuild, an import, a fill), run as
// a user runs them, with every question answered the same way. Defined in bulkdeletes_test.cpp;
// the tests of this folder that walk every window's commands share them.
#include "support/testprompter.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace bulkdeletes {

// Answers every question the same way: "No"/"Cancel", or "Yes"/"OK".
class Answering : public ui::TestPrompter {
public:
    bool yes = false;
    Answering()
    {
        allowUnusedAnswers();
        setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    int msgBox(const QString &text, int style, const QString &title) override
    {
        const int buttons = style & 0xF;
        int a = ui::vbOK;
        switch (buttons) {
        case ui::vbOKCancel:
            a = yes ? ui::vbOK : ui::vbCancel;
            break;
        case ui::vbYesNo:
            a = yes ? ui::vbYes : ui::vbNo;
            break;
        case ui::vbYesNoCancel:
            a = yes ? ui::vbYes : ui::vbCancel;
            break;
        case ui::vbRetryCancel:
        case ui::vbAbortRetryIgnore:
            a = ui::vbCancel;
            if (buttons == ui::vbAbortRetryIgnore)
                a = ui::vbAbort;
            break;
        default:
            a = ui::vbOK;
        }
        answer(a);
        return ui::TestPrompter::msgBox(text, style, title);
    }
    bool askYesNo(const QString &text, const QString &title, bool defaultNo) override
    {
        answer(yes ? ui::vbYes : ui::vbNo);
        return ui::TestPrompter::askYesNo(text, title, defaultNo);
    }
};

struct Command {
    QString caption;
    std::function<bool()> enabled;
    std::function<void()> run;
};

// The commands of the window, in the order of its menus, toolbars and buttons.
QList<Command> commandsOf(QWidget *w);
// Runs one command and a "Potrdi" of a window it opened, then closes what it opened.
void runCommand(const Command &c);
// Closes every open window, dropping their unsaved cells.
void closeAll();

} // namespace bulkdeletes
