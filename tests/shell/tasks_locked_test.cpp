// The main window's tasks list and the period window saving while another program holds the
// database longer than the lock wait: the user is asked "Poskusi znova" / "Prekliči" and what
// was typed stays.
#include "shellfixture.h"

#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "support/actingprompter.h"
#include "support/testprompter.h"
#include "shell/tasksgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "shell/vobdobje.h"
#include "shell/windowregistry.h"
#include "support/otherprogram.h"

#include <QPushButton>
#include <QTest>

using shelltest::Firm;
using shelltest::Shell;

namespace {

using testsupport::ActingPrompter;

// Reads the task texts through a connection of its own, opened and closed on each call, so the
// result is what the database file holds and not what the grid still shows. The sort makes the
// list comparable as a whole.
QStringList texts()
{
    auto cn = db::Connection::create();
    cn->Open(shelltest::jet(QStringLiteral("TOLSIF.MDB")));
    auto rs = cn->ExecuteRecordset(QStringLiteral("select Besedilo from opravila order by Besedilo"));
    QStringList out;
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->Fields(0).Value().toString();
    cn->Close();
    return out;
}

} // namespace

// Runs the same edit twice, each time with a fresh window and database. With Retry the lock is
// gone before the second attempt, so "Drugo" is stored; with Cancel the file keeps "Prvo" and the
// typed text stays pending in the grid.
TEST(TasksLocked, ARowSavedWhileAnotherProgramHoldsTheDatabaseIsAskedAgainAndKept)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        Shell s;
        s.sql(QStringLiteral("TOLSIF.MDB"), "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
        s.ini(QStringLiteral("ZEV.ini"),
              QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
        ASSERT_TRUE(s.load());
        s.main->show();
        QApplication::setActiveWindow(s.main.get());
        QApplication::processEvents();
        // Shortens the wait for a lock, so that the save gives up soon and the question appears.
        core::connections().cnTol->setCommandTimeout(1);
        shell::TasksGrid *grid = s.main->Tabela;
        shell::TasksModel *m = grid->tasks();

        ActingPrompter prompts;
        // Started only after the window has loaded, so that the load does not meet the lock.
        auto other = std::make_unique<testsupport::OtherWriter>(s.dir.file(QStringLiteral("TOLSIF.MDB")));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        // Released while the question is being put, before Retry is answered, so the repeated save
        // finds the database free. In the Cancel round the lock stays.
        if (retry)
            prompts.onMessage = [&] { other->release(); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

        // The user retypes the text of the task and goes on to the next row.
        grid->setFocus();
        grid->setCurrentIndex(m->index(0, 2));
        // The first key opens the cell editor, which then has the focus; the remaining letters
        // must therefore go to the focus widget, giving "D" + "rugo".
        QTest::keyClicks(grid, QStringLiteral("D"));
        ASSERT_TRUE(grid->editingCell());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rugo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Leaving row 0 is what makes the grid save it.
        grid->setCurrentIndex(m->index(1, 2));
        QApplication::processEvents();

        // Exactly one question: the retry succeeded at once, and Cancel did not lead to another
        // attempt.
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(prompts.last().title, QStringLiteral("OPRAVILA"));
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        // In the Cancel round this reads while the other program still holds its lock, which stops
        // writers but not this reader.
        EXPECT_EQ(texts(), QStringList{retry ? "Drugo" : "Prvo"});
        if (!retry) {
            // Kept in the grid: once the other program is done, leaving the row saves it.
            EXPECT_TRUE(m->editing());
            EXPECT_EQ(m->cellText(0, 2), QStringLiteral("Drugo"));
            other->release();
            EXPECT_TRUE(m->saveRow());
            EXPECT_EQ(texts(), QStringList{"Drugo"});
        }
    }
}

// The same two rounds for the period window, which needs no main window: the shared connection and
// the window's registration are set up by hand and undone at the end of each round.
TEST(VobdobjeLocked, ThePeriodSavedWhileAnotherProgramHoldsTheDatabaseIsAskedAgainAndKept)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        core::resetGlobals();
        dbtest::Fixture fx;
        fx.create("ZEV.MDB", "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
                             "INSERT INTO obdobje VALUES ('2025-01-01', '2025-12-31');");
        // The window works on this shared connection, so it has to be open, with its short wait,
        // before the window is shown.
        core::connections().cnZev = fx.open("ZEV.MDB");
        core::connections().cnZev->setCommandTimeout(1);
        shell::registerVobdobje();
        QWidget *w = shell::WindowRegistry::instance().show("Vobdobje");
        ASSERT_NE(w, nullptr);

        ActingPrompter prompts;
        auto other = std::make_unique<testsupport::OtherWriter>(fx.path("ZEV.MDB"));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        if (retry)
            prompts.onMessage = [&] { other->release(); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);
        // Typed day first: 01.03.2025 is 1 March and is stored as 2025-03-01.
        w->findChild<grid::MaskedDateBox *>("Datumod")->setMaskedText("01.03.2025");
        QTest::mouseClick(w->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
        QApplication::processEvents();

        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(prompts.last().title, QStringLiteral("OBDOBJE"));
        // Ends the other program in both rounds; after Cancel this is what lets the second click
        // on the button save.
        other.reset();
        EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT Datumod FROM obdobje"), retry ? "2025-03-01" : "2025-01-01");
        // Cancelled: the window stays with the date the user chose, and Zapri saves it.
        EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), retry ? nullptr : w);
        if (!retry) {
            EXPECT_EQ(w->findChild<grid::MaskedDateBox *>("Datumod")->Text(), "01.03.2025");
            QTest::mouseClick(w->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT Datumod FROM obdobje"), "2025-03-01");
        }
        // Any window still open goes before its registration and the shared connection, so the
        // next round starts from nothing.
        for (QWidget *open : shell::WindowRegistry::instance().openWindows())
            delete open;
        shell::WindowRegistry::instance().remove("Vobdobje");
        core::resetGlobals();
    }
}
