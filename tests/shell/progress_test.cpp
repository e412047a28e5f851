/*
 * Walks recordsets under the progress windows and checks what each does to
 * core::runState().stopRequested, the flag a running loop looks at. Frmstatus and Grafstat follow
 * the recordset as MoveNext() is called, while the bar of DAOstat is moved by its caller. They
 * differ in what closing means: Frmstatus raises the flag only through its button, the other two
 * whenever they close. Opening a window leaves the flag clear, and current() is null once a closed
 * window's events have been processed. The last test treats the three alike, as long work that
 * holds off other commands.
 */
#include "shell/progress.h"

#include "core/compaction.h"
#include "core/globals.h"
#include "core/longwork.h"
#include "platform/ui/scriptedprompter.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace shell;

namespace {

// Row i holds "S<i>" and "I<i>", counted from 1, so a label's number is also the row's position.
// Without withFields the columns are named a and b, and the labels bound to skl and ident find
// nothing to show.
std::shared_ptr<db::Recordset> rows(int n, bool withFields = true)
{
    std::vector<db::ColumnDef> cols(2);
    cols[0].name = withFields ? QStringLiteral("skl") : QStringLiteral("a");
    cols[1].name = withFields ? QStringLiteral("ident") : QStringLiteral("b");
    std::vector<std::vector<vb::Variant>> data;
    for (int i = 1; i <= n; ++i)
        data.push_back({vb::Variant(QStringLiteral("S%1").arg(i)), vb::Variant(QStringLiteral("I%1").arg(i))});
    return db::Recordset::fromRows(cols, data);
}

} // namespace

TEST(Frmstatus, FollowsTheRecordsetAndStopsOnlyOnPrekini)
{
    // Raised beforehand, so that the check after open() shows the window clearing it.
    core::runState().stopRequested = true;
    auto rs = rows(200);
    Frmstatus *st = Frmstatus::open(rs, QStringLiteral("Izračun podatkov za obrazce"));
    EXPECT_FALSE(core::runState().stopRequested); // loading clears the flag
    st->show();
    EXPECT_EQ(st->windowTitle(), QStringLiteral("Izračun podatkov za obrazce"));
    EXPECT_EQ(st->Command1->text(), QStringLiteral("Prekini"));
    EXPECT_EQ(st->Label2->text(), QStringLiteral("S1"));
    // 99 moves from row 1 lead to row 100 of 200, hence a bar at 50 and the labels S100 and I100.
    for (int i = 1; i < 100; ++i)
        rs->MoveNext();
    EXPECT_EQ(st->ProgressBar1->value(), 50);
    EXPECT_EQ(st->Label2->text(), QStringLiteral("S100"));
    EXPECT_EQ(st->Label3->text(), QStringLiteral("I100"));

    // The close box does not stop the run.
    st->close();
    QApplication::processEvents();
    EXPECT_FALSE(core::runState().stopRequested);

    // The same recordset, still at row 100: a window can be opened on a run that is already under
    // way.
    st = Frmstatus::open(rs, QStringLiteral("Priprava izpisa"));
    st->show();
    // The button both raises the flag and closes the window; after the events have run, current()
    // is null without a close() from the test.
    st->Command1->click();
    EXPECT_TRUE(core::runState().stopRequested);
    QApplication::processEvents();
    EXPECT_EQ(Frmstatus::current(), nullptr);
}

TEST(Frmstatus, WithoutTheBoundFieldsTheLabelsStayEmptyAndTheEndClosesIt)
{
    auto rs = rows(3, false);
    Frmstatus *st = Frmstatus::open(rs, QStringLiteral("x"));
    st->show();
    // Three rows: the first two moves reach rows 2 and 3, and only the third passes the end.
    rs->MoveNext();
    EXPECT_TRUE(st->Label2->text().isEmpty());
    rs->MoveNext();
    rs->MoveNext(); // past the last row
    QApplication::processEvents();
    EXPECT_EQ(Frmstatus::current(), nullptr);
    // Reaching the end closes Frmstatus without raising the flag, unlike Grafstat below.
    EXPECT_FALSE(core::runState().stopRequested);
}

TEST(Grafstat, ClosingAtTheEndSetsTheStopFlagAndTheNextRunClearsIt)
{
    auto rs = rows(2);
    Grafstat *g = Grafstat::open(rs);
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Priprava podatkov"));
    g->show();
    int walked = 0;
    // The second MoveNext() passes the last row, which closes the window and raises the flag, so
    // both conditions end the loop together. A caller must not take the flag after such a loop as
    // a sign that the user stopped it.
    while (!rs->EOF() && !core::runState().stopRequested) {
        ++walked;
        rs->MoveNext();
    }
    EXPECT_EQ(walked, 2); // the loop tests the end first and ends normally
    EXPECT_TRUE(core::runState().stopRequested);
    QApplication::processEvents();
    EXPECT_EQ(Grafstat::current(), nullptr);

    Grafstat::open(rows(1), QStringLiteral("PRIPRAVA GRAFA"))->show();
    EXPECT_FALSE(core::runState().stopRequested);
    EXPECT_EQ(Grafstat::current()->windowTitle(), QStringLiteral("PRIPRAVA GRAFA"));
    Grafstat::current()->close(); // the close box stops every loop
    EXPECT_TRUE(core::runState().stopRequested);
    QApplication::processEvents();
}

TEST(DAOstat, TheCallerMovesTheBarAndClosingStops)
{
    DAOstat *d = DAOstat::open(QStringLiteral("Prenos podatkov iz DOS"));
    EXPECT_FALSE(core::runState().stopRequested);
    d->show();
    // There is no recordset here, so the bar moves only when the caller sets it.
    d->PBar->setValue(40);
    EXPECT_EQ(d->PBar->value(), 40);
    d->close();
    EXPECT_TRUE(core::runState().stopRequested);
    QApplication::processEvents();
    EXPECT_EQ(DAOstat::current(), nullptr);
}

// Every progress window is long work while it is open, whatever task opened it: the firm switch
// and the other commands that would pull the task's ground away are refused in words naming it,
// and nothing is left running once it has closed, by the task's end, "Prekini" or the user.
// Only a window that has a stop button names it for the user.
TEST(ProgressWindows, AWindowThatIsOpenIsLongWorkUntilItCloses)
{
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard(prompter);
    const struct {
        const char *caption;
        std::function<QWidget *()> open;
        // Empty for a window without a stop button; runningTaskStopButton() must then return an
        // empty text while the window is open.
        const char *stopButton;
    } windows[] = {
        {"Izračun podatkov za obrazce", [] { return Frmstatus::open(rows(3), QStringLiteral("Izračun podatkov za obrazce")); },
         "Prekini"},
        {"PRIPRAVA GRAFA", [] { return Grafstat::open(rows(3), QStringLiteral("PRIPRAVA GRAFA")); }, ""},
        {"Prenos podatkov iz DOS", [] { return DAOstat::open(QStringLiteral("Prenos podatkov iz DOS")); }, ""},
    };
    for (const auto &k : windows) {
        // Each window is closed in both ways. One that is not a RecordsetProgress has no last row
        // to reach, so it gets close() in both rounds.
        for (const bool byEnd : {false, true}) {
            SCOPED_TRACE(std::string(k.caption) + (byEnd ? " closed by its task" : " closed by the user"));
            // Drops the boxes of the round before, so that exactly one call is counted below.
            prompter.clear();
            // Guarded, because the window may delete itself after closing.
            QPointer<QWidget> w = k.open();
            ASSERT_TRUE(w);
            w->show();
            EXPECT_EQ(core::longWorkRunning(), QStringList{QString::fromUtf8(k.caption)});
            EXPECT_EQ(runningTaskStopButton(), QString::fromUtf8(k.stopButton));
            prompter.answer(ui::vbOK);
            // True means the command was refused, and the refusal shows one box, answered by the
            // line above.
            EXPECT_TRUE(core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja")));
            ASSERT_EQ(prompter.calls().size(), 1u);
            EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("»%1«").arg(QString::fromUtf8(k.caption))))
                << prompter.last().text.toStdString();
            if (auto *rp = dynamic_cast<RecordsetProgress *>(w.data()); rp && byEnd) {
                // The loop condition reads rp once more after the move that closes the window, so
                // the window must not be deleted before the events are processed below.
                while (!rp->rs->EOF())
                    rp->rs->MoveNext(); // the task reaches its last row: the window closes itself
            } else {
                w->close();
            }
            QApplication::processEvents();
            EXPECT_EQ(core::longWorkRunning(), QStringList());
            EXPECT_EQ(runningTaskStopButton(), QString());
            // No answer is queued: with nothing running the command is let through without a box.
            EXPECT_FALSE(core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja")));
            // The flag is global and some of these windows raise it on closing, so it is put back
            // for the next round and for later tests.
            core::runState().stopRequested = false;
        }
    }
}
