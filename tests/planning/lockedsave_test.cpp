// The plan windows saving while another program holds the own database longer than the lock
// wait: the user is asked "Poskusi znova" / "Prekliči", and what was typed stays in the window.
#include "analytic_fixture.h"

#include "core/tols.h"
#include "planning/printdialog.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "support/actingprompter.h"
#include "support/testprompter.h"
#include "support/otherprogram.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::ActingPrompter;

// Makes a fixed number of passes over the event queue, so that work which handlers queue for later
// gets a further pass. It does not wait for time to go by: a timer not yet due stays pending.
void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// Asks the database through the fixture, not the window, so that a test can tell a name that was
// stored from one that is only typed.
QString storedName(plantest::AnalyticFirm &firm)
{
    return core::NzString(firm.scalar(QStringLiteral("select naziv from stroskovniplan where projekt='80001'")));
}

// The window shown and active; the own connections wait one second for another program.
void showWaitingBriefly(QWidget &w)
{
    // The callers hold the window in a unique_ptr. If it deleted itself on close, the later
    // reset() would delete it a second time.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    settle();
    // Shortened on both connections, so that whichever one a save goes through gives up after a
    // second and the question comes soon.
    for (const auto &cn : {core::connections().cnZevShape, core::connections().cnZev})
        cn->setCommandTimeout(1);
}

// The window closed with the print dialogs it opened; the user's level cleared.
template <class Window>
void closePlanWindow(std::unique_ptr<Window> &w)
{
    w->close();
    w.reset();
    // The dialogs are looked up by kind, not through the window, so they can still be found after
    // it is gone. A kind with no open dialog gives null and is passed over.
    for (auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic})
        if (auto *d = planning::PlanPrintDialog::current(kind))
            d->close();
    settle();
    // The level is global state: left set, it would carry over into the next round or test.
    core::user().userLevel.clear();
}

// Both plan windows share the header, its "Shrani" and the list of plans.
template <class Window>
void headerSavedWhileLocked(const QString &title)
{
    // With "Poskusi znova" the other program lets go while the question is up, so the second
    // attempt gets through. With "Prekliči" it keeps the lock until the test ends it. Each round
    // has a firm of its own, so nothing stored in one shows in the other.
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        plantest::AnalyticFirm firm;
        core::user().userLevel = QStringLiteral("01");
        auto w = std::make_unique<Window>();
        showWaitingBriefly(*w);

        ActingPrompter prompts;
        // Taken only once the window is loaded and shown, so that the lock meets the save and not
        // the reading of the plans.
        auto other = std::make_unique<testsupport::OtherWriter>(firm.file(QStringLiteral("ZEV.MDB")));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        // The release has to come while the question is being answered: a retry against a lock
        // still held would ask again, and the count of one call below would fail.
        if (retry)
            prompts.onMessage = [&] { other->release(); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

        auto *naziv = w->template findChild<QLineEdit *>(QStringLiteral("naziv"));
        ASSERT_NE(naziv, nullptr);
        // Typed as key presses into the focused box, with the old name selected so that "Hala"
        // replaces it, because the edit has to arrive as a user's typing does.
        naziv->setFocus();
        naziv->selectAll();
        QTest::keyClicks(naziv, QStringLiteral("Hala"));
        QTest::mouseClick(w->template findChild<QPushButton *>(QStringLiteral("shrani")), Qt::LeftButton);
        settle();

        // Exactly one question: the retry succeeds at once, and a cancelled save does not ask
        // again by itself.
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(prompts.last().title.toStdString(), title.toStdString());
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        // After "Prekliči" the lock is still held here; it must end before the table is read and
        // before the second save.
        other.reset();
        // One comparison for both rounds: the new name must be stored after "Poskusi znova" and
        // must not be after "Prekliči".
        EXPECT_EQ(storedName(firm) == QStringLiteral("Hala"), retry);
        if (!retry) {
            // Kept in the window: once the other program is done, "Shrani" stores it.
            EXPECT_EQ(naziv->text(), QStringLiteral("Hala"));
            // Nothing is typed again before this click, so the name can only come from the edit
            // the window kept.
            QTest::mouseClick(w->template findChild<QPushButton *>(QStringLiteral("shrani")), Qt::LeftButton);
            settle();
            EXPECT_EQ(storedName(firm), QStringLiteral("Hala"));
            EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        }
        closePlanWindow(w);
    }
}

TEST(PlanLocked, TheCostPlansHeaderIsAskedAgainAndKept)
{
    headerSavedWhileLocked<planning::vplan>(QStringLiteral("STROŠKOVNI PLAN"));
}

TEST(PlanLocked, TheAnalyticPlansHeaderIsAskedAgainAndKept)
{
    headerSavedWhileLocked<planning::vplananalitika>(QStringLiteral("STROŠKOVNI PLAN - ANALITIČNI"));
}

// A line of the analytic plan typed in its grid and left by Enter on the last column or by Down
// to the next line.
TEST(PlanLocked, AnAnalyticLineIsAskedAgainAndKept)
{
    // Four rounds: each way of leaving the line is tried with each answer.
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Down}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(leave == Qt::Key_Return ? "Enter" : "Down") + (retry ? " Poskusi znova" : " Prekliči"));
            plantest::AnalyticFirm firm;
            auto w = std::make_unique<planning::vplananalitika>();
            showWaitingBriefly(*w);
            // Counts by the typed quantity, which works only as long as the fixture itself has no
            // line with quantity 7 for this project.
            const auto stored = [&] {
                return vb::CLng(firm.scalar(QStringLiteral("select count(*) from porabamateriala where nalog='80001' and kolicina=7")));
            };

            auto *g = w->grid(1);
            g->setFocus();
            g->setCol(6);
            settle();
            // The target is looked up anew for each key, since the focus may move from the grid to
            // a cell editor once typing starts.
            QTest::keyClick(QApplication::focusWidget(), '7');
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the value follows
            settle();
            // The line must still be unfinished at this point, with the cursor on the column from
            // which the next key leaves it. Otherwise the write would already have happened before
            // the lock is taken.
            ASSERT_EQ(g->Col(), 7);

            ActingPrompter prompts;
            auto other = std::make_unique<testsupport::OtherWriter>(firm.file(QStringLiteral("ZEV.MDB")));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            if (retry)
                prompts.onMessage = [&] { other->release(); };
            prompts.answer(retry ? ui::vbRetry : ui::vbCancel);
            QTest::keyClick(QApplication::focusWidget(), leave);
            settle();

            // Stops here when no question came, since front() needs at least one call. The first
            // question is checked before the exact count, so a surplus of questions still shows
            // what the first one said.
            ASSERT_GE(prompts.calls().size(), 1u);
            EXPECT_EQ(prompts.calls().front().style, ui::vbRetryCancel | ui::vbExclamation)
                << prompts.texts().join("\n").toStdString();
            EXPECT_TRUE(prompts.calls().front().text.contains(QStringLiteral("zaklenjena")))
                << prompts.texts().join("\n").toStdString();
            EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
            other.reset();
            // Exactly one after a retry: the failed first attempt must not lead to a second copy
            // of the line.
            EXPECT_EQ(stored(), retry ? 1 : 0);
            if (!retry) {
                // Kept in the grid: once the other program is done, the line is written.
                EXPECT_EQ(vb::CLng(g->Recordset()->Fields(QStringLiteral("kolicina")).Value()), 7);
                // Written straight through the recordset, without another key press: the kept line
                // must be complete enough to be stored as it stands.
                g->Recordset()->Update();
                EXPECT_EQ(stored(), 1);
            }
            w->close();
            w.reset();
            settle();
        }
    }
}

// Deleting a plan (both plan windows) or a line of the analytic plan while another program holds
// the own database: the same question as a save; "Prekliči" keeps the plan or the line, in the
// window and in the table; "Poskusi znova", the other program having let go, deletes it.
TEST(PlanLocked, APlanOrALineDeletedIsAskedAgainAndKept)
{
    // Each case names the window, the toolbar whose delete button is clicked, the recordset behind
    // the rows shown and the table to count. The last case uses the toolbar and data control of
    // the material lines instead of those of the plan list.
    const struct {
        const char *name;
        std::function<planning::PlanListWindow *()> open;
        std::function<grid::Toolbar *(planning::PlanListWindow &)> bar;
        std::function<std::shared_ptr<db::Recordset>(planning::PlanListWindow &)> rows;
        const char *count;
        bool question; // "Res želiš izbrisati plan projekta?" comes first
    } cases[] = {
        {"plan (STROŠKOVNI PLAN)", [] { return new planning::vplan; },
         [](planning::PlanListWindow &w) { return w.findChild<grid::Toolbar *>(QStringLiteral("Gumbi")); },
         [](planning::PlanListWindow &w) { return w.findChild<grid::DataControl *>(QStringLiteral("Adoc1"))->Recordset(); },
         "select count(*) from stroskovniplan", true},
        {"plan (ANALITIČNI)", [] { return new planning::vplananalitika; },
         [](planning::PlanListWindow &w) { return w.findChild<grid::Toolbar *>(QStringLiteral("Gumbi")); },
         [](planning::PlanListWindow &w) { return w.findChild<grid::DataControl *>(QStringLiteral("Adoc1"))->Recordset(); },
         "select count(*) from stroskovniplan", true},
        {"postavka materiala", [] { return new planning::vplananalitika; },
         [](planning::PlanListWindow &w) { return static_cast<planning::vplananalitika &>(w).toolbars[0]; },
         [](planning::PlanListWindow &w) { return static_cast<planning::vplananalitika &>(w).dataControls[0]->Recordset(); },
         "select count(*) from porabamateriala", false},
    };
    for (const auto &c : cases)
        for (const bool retry : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (retry ? " Poskusi znova" : " Prekliči"));
            plantest::AnalyticFirm firm;
            core::user().userLevel = QStringLiteral("01");
            // open() hands over a bare pointer to a new window, and ownership is taken here.
            // Deleting through the base type is sound because the destructor of QWidget is
            // virtual.
            std::unique_ptr<planning::PlanListWindow> w(c.open());
            showWaitingBriefly(*w);
            const auto stored = [&] { return vb::CLng(firm.scalar(QString::fromLatin1(c.count))); };
            const auto rows = c.rows(*w);
            ASSERT_TRUE(rows && rows->RecordCount() > 0);
            // Two separate counts, since the table may hold more rows than the window shows; each
            // is compared only with its own starting value.
            const long before = stored(), shown = rows->RecordCount();

            ActingPrompter prompts;
            prompts.cancelAfter = 4;
            auto other = std::make_unique<testsupport::OtherWriter>(firm.file(QStringLiteral("ZEV.MDB")));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            // The number of questions that come before the one about the lock: one for a plan,
            // which must be confirmed first, none for a line.
            const size_t asked = c.question ? 1 : 0;
            if (retry)
                prompts.onMessage = [&] {
                    // The count does not yet include the question now being shown. For a plan it
                    // is 0 at the confirmation and 1 at the lock question, where the lock is
                    // released. A release at the confirmation would let the delete pass without
                    // the question under test.
                    if (prompts.calls().size() == asked)
                        other->release();
                };
            // Answers are used up in the order of the questions, so the one for the confirmation
            // has to be queued first.
            if (c.question)
                prompts.answer(ui::vbOK);
            prompts.answer(retry ? ui::vbRetry : ui::vbCancel);
            auto *bar = c.bar(*w);
            bar->click(*bar->buttonByDescription(QStringLiteral("Brisanje")));
            settle();

            ASSERT_EQ(prompts.calls().size(), asked + 1) << prompts.texts().join("\n").toStdString();
            EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Poskusim znova izbrisati?")))
                << prompts.last().text.toStdString();
            other.reset();
            EXPECT_EQ(stored(), before - (retry ? 1 : 0));
            // Fetched from the window again instead of using the recordset held since before the
            // delete, so that it is the list as shown now.
            if (!retry)
                EXPECT_EQ(c.rows(*w)->RecordCount(), shown);
            closePlanWindow(w);
        }
}

} // namespace
