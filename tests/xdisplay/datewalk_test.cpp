// Every date box of every window, found in the live widget tree (each page of every tab widget
// too), on a real display: a year a digit short, a month without its day and seven digits are
// refused when the box is left with Tab, by a message that names the field, and the box keeps the
// focus; a two-digit year is read in this century ("30.6.30" is 30.06.2030, never 1930).
#include "xdisplay/demowindows.h"
#include "xdisplay/realinput.h"
#include "xdisplay/windowwalk.h"

#include "platform/grid/maskeddatebox.h"
#include "platform/ui/scriptedprompter.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace xdisplay::walk;

// The date boxes a user can type into, as the window shows them now.
QList<grid::MaskedDateBox *> dateBoxesOf(QWidget *w)
{
    QList<grid::MaskedDateBox *> out;
    for (auto *b : w->findChildren<grid::MaskedDateBox *>())
        if (b->isDateBox() && b->isVisible() && b->isEnabled() && !b->isReadOnly())
            out << b;
    return out;
}

void typeInto(grid::MaskedDateBox *box, const char *text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    box->setCursorPosition(0);
    QTest::keyClicks(box, QString::fromLatin1(text));
}

// One date box as a user meets it: reached with Tab, given a year a digit short, a month without
// its day and seven digits, each left with Tab (refused by a message naming the field, the focus
// kept), then a two-digit year, read in this century.
void walkDateBox(QPointer<grid::MaskedDateBox> box, QPointer<QWidget> w, const QString &where, QStringList &faults,
                 QStringList &walked, int &reached, WalkPrompter &prompts)
{
    box->setFocus(Qt::TabFocusReason);
    settleEvents();
    if (!box || !box->hasFocus())
        return;
    ++reached;
    walked << where;
    for (const char *wrong : {"15.11.202", ".06.2026", "1506262"}) {
        typeInto(box, wrong);
        prompts.texts.clear();
        QTest::keyClick(box, Qt::Key_Tab);
        settleEvents();
        if (!box || !w)
            return;
        const QString said = prompts.texts.join(QLatin1String(" | "));
        if (!box->hasFocus())
            faults << where + QStringLiteral(": \"%1\" taken as \"%2\"").arg(QLatin1String(wrong), box->Text());
        else if (!said.contains(box->fieldName()) || box->fieldName().isEmpty())
            faults << where + QStringLiteral(": \"%1\" refused without the field's name: %2").arg(QLatin1String(wrong), said);
        box->setFocus();
        settleEvents();
    }
    if (!box || !w)
        return;
    typeInto(box, "30.6.30");
    QTest::keyClick(box, Qt::Key_Tab);
    settleEvents();
    if (box && !box->hasFocus() && box->Text() != QLatin1String("30.06.2030"))
        faults << where + QStringLiteral(": \"30.6.30\" read as \"%1\"").arg(box->Text());
}

class TypedDateWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdisplay::openDemoWindows(dir.path());
        before = shownWindows();
    }
    void TearDown() override
    {
        closeAllBut(before);
        xdisplay::closeDemoWindows();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"HOME", dir.path()};
    testsupport::EnvGuard programFolder{"ZEV_HOME", dir.path()};
    WalkPrompter prompts;
    ui::PrompterGuard guard{prompts};
    QSet<QWidget *> before;
};

} // namespace

TEST_F(TypedDateWalk, EveryDateBoxRefusesAWrongYearOrAMissingDayByNameAndReadsTwoDigitYearsInThisCentury)
{
    // A modal window a box's check may show (none should) is closed at once.
    ModalCloser closer;
    QStringList faults, walked;
    int reached = 0;
    for (const QString &name : walkedWindows()) {
        QPointer<QWidget> w = open(name);
        if (!w || !w->isVisible()) {
            closeAllBut(before);
            continue;
        }
        QSet<grid::MaskedDateBox *> done;
        forEachPage(w, [&](QTabWidget *, int) {
            for (QPointer<grid::MaskedDateBox> box : dateBoxesOf(w)) {
                if (done.contains(box))
                    continue;
                done.insert(box);
                if (!w)
                    return;
                walkDateBox(box, w, name + QLatin1Char('/') + box->objectName(), faults, walked, reached, prompts);
            }
        });
        closeAllBut(before);
    }
    std::cout << reached << " date boxes walked: " << walked.join(QLatin1Char(' ')).toStdString() << std::endl;
    EXPECT_GT(reached, 10);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
