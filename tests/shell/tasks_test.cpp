/*
 * Drives the main window's task grid with real key, mouse and focus events, and checks what ends
 * up in the opravila table of TOLSIF.MDB. A test seeds rows with SQL, loads the shell, edits
 * through the model or an open cell editor, and then leaves the row, refreshes or ends the program
 * to see when the pending row is written. The stored state is read apart from the model, by a
 * fresh recordset or a count query, so an edit merely shown in the grid cannot pass for a saved
 * one. The cell lookup hook outlives a single test, so tests that set it also clear it before
 * their captured locals go away.
 */
#include "shellfixture.h"

#include "platform/db/recordset.h"
#include "platform/grid/twips.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "shell/tasksgrid.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using shelltest::Firm;
using shelltest::Shell;

namespace {

// Seeds, loads and shows the shell in the order the tests rely on. The assertion inside needs a
// function returning void, and when it fails it leaves this helper alone, not the calling test.
void setUp(Shell &s, const char *rows = "")
{
    // The rows and the ini text go in before load(), so the first query of the grid already finds
    // them.
    s.sql(QStringLiteral("TOLSIF.MDB"), rows);
    s.ini(QStringLiteral("ZEV.ini"),
          QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    // The name a new task gets in its od column when the user leaves that cell blank.
    core::user().userName = QStringLiteral("mojca");
    s.main->show();
    // Key events and focus checks need an active window. The event run afterwards lets the showing
    // and activation settle before the test looks at the grid.
    QApplication::setActiveWindow(s.main.get());
    QApplication::processEvents();
}

// The rows of opravila as "za|od|Besedilo|Datum|potrjeno", read through a fresh recordset.
QStringList tableRows()
{
    // A recordset of its own sees what is stored, not the row the model may still hold in edit.
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("select * from opravila"), core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly);
    QStringList out;
    while (!rs->EOF()) {
        QStringList cells;
        // The same order as the grid columns used in the tests: 0 is za, 1 od, 2 Besedilo, 3 Datum
        // and 4 potrjeno.
        for (const char *c : {"za", "od", "Besedilo", "Datum", "potrjeno"}) {
            const vb::Variant v = rs->Fields(QString::fromLatin1(c)).Value();
            // Null and empty text stay apart in the result: a potrjeno of '' ends the line with a
            // bare "|", while NULL ends it with "|<null>".
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
        rs->MoveNext();
    }
    return out;
}

} // namespace

// Follows one task from the blank row to the table, then confirms another. The two halves share
// the grid, so the counts run 2, then 3 after the insert, 3 again after the confirmation, and 2
// after the timer.
TEST(Tasks, ANewTaskGetsItsDefaultsAndConfirmedTasksLeaveAtTheNextRefresh)
{
    Shell s;
    // The three rows cover an empty, a null and a "DA" confirmation. The count of 2 below shows
    // that empty and null both mean an open task.
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Račun', '2026-12-01', '');"
             "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Drug program', '2026-12-02', NULL);"
             "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Potrjeno', '2026-12-03', 'DA');");
    shell::TasksGrid *grid = s.main->Tabela;
    shell::TasksModel *m = grid->tasks();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(m->taskCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1); // the last row is current
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("ZA"));
    EXPECT_EQ(m->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Potrjeno"));

    // A new task with only ZA and the text.
    const int newRow = m->taskCount();
    // The task count doubles as the index of the blank row below the tasks: with tasks in rows 0
    // and 1, row 2 takes the new one.
    ASSERT_TRUE(m->setData(m->index(newRow, 0), QStringLiteral("Marko"), Qt::EditRole));
    EXPECT_EQ(m->cellText(newRow, 1), QStringLiteral("mojca")); // od filled after the column update
    ASSERT_TRUE(m->setData(m->index(newRow, 2), QStringLiteral("Pokliči dobavitelja"), Qt::EditRole));
    // Makes the new row current first, since setData alone does not move the cursor; the next call
    // then really leaves that row.
    grid->setCurrentIndex(m->index(newRow, 2));
    grid->setCurrentIndex(m->index(0, 0)); // leaving the row writes it
    EXPECT_FALSE(m->editing());
    // Datum was never typed, so the row must carry today's date. It goes through the same Variant
    // text conversion as the cells in tableRows(), so the two strings can be compared.
    const QString today = vb::Variant(vb::Today()).toString();
    EXPECT_TRUE(tableRows().contains(QStringLiteral("Marko|mojca|Pokliči dobavitelja|") + today + QStringLiteral("|")))
        << tableRows().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m->taskCount(), 3);

    // Confirming keeps the row until the next refresh.
    ASSERT_TRUE(m->setData(m->index(0, 4), QStringLiteral("DA"), Qt::EditRole));
    EXPECT_TRUE(m->saveRow());
    EXPECT_EQ(m->taskCount(), 3);
    // Takes the focus out of the grid, because a timer tick does not requery while the grid has
    // it.
    s.main->setFocus();
    s.main->Timer1_Timer();
    // The confirmed "Račun" is gone, leaving two of three tasks, and "Drug program" moves up from
    // row 1 to row 0.
    EXPECT_EQ(m->taskCount(), 2);
    EXPECT_EQ(m->cellText(0, 2), QStringLiteral("Drug program"));
    EXPECT_TRUE(s.main->Timer1->isActive());
}

// Tries the two things that hold a refresh back, focus in the grid and a row in edit, one at a
// time, then forces a requery over the pending edit.
TEST(Tasks, RefreshStandsBackWhileTheUserWorksInTheGridAndNeverLosesAnEdit)
{
    Shell s;
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
    shell::TasksGrid *grid = s.main->Tabela;
    shell::TasksModel *m = grid->tasks();
    // Added behind the model's back after it has loaded. From here a count of 1 means no requery
    // took place and 2 means one did.
    s.sql(QStringLiteral("TOLSIF.MDB"), "INSERT INTO opravila VALUES ('Eva', 'Bor', 'Drugo', '2026-12-02', '');");

    grid->setFocus();
    s.main->Timer1_Timer();
    EXPECT_EQ(m->taskCount(), 1); // focus in the grid: no requery

    // A row in edit: the activation stands back.
    s.main->Command1->setFocus();
    ASSERT_TRUE(m->setData(m->index(0, 2), QStringLiteral("Prvo, popravljeno"), Qt::EditRole));
    s.main->Form_Activate();
    EXPECT_EQ(m->taskCount(), 1);
    EXPECT_TRUE(m->editing());
    // A requery writes what is pending first.
    m->requery();
    EXPECT_EQ(m->taskCount(), 2);
    EXPECT_EQ(m->cellText(0, 2), QStringLiteral("Prvo, popravljeno"));
    // Read from the table itself: the text was written by the requery, not just carried over in
    // the model.
    EXPECT_TRUE(tableRows().first().contains(QStringLiteral("Prvo, popravljeno")));
}

TEST(Tasks, AMinimisedMainWindowComesBackWhenTheCountChanges)
{
    Shell s;
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
    // Focus in the grid would stop the tick from requerying, and the change of count would go
    // unseen.
    s.main->Command1->setFocus();
    s.main->setWindowState(Qt::WindowMinimized);
    s.main->Timer1_Timer();
    EXPECT_TRUE(s.main->isMinimized()); // same count
    s.sql(QStringLiteral("TOLSIF.MDB"), "INSERT INTO opravila VALUES ('Eva', 'Bor', 'Novo', '2026-12-02', '');");
    // The count goes from 1 to 2 on this tick, which restores the window; the tick before found 1
    // and 1 and left it minimised.
    s.main->Timer1_Timer();
    EXPECT_FALSE(s.main->isMinimized());
    s.main->Form_Deactivate();
    EXPECT_FALSE(s.main->Timer1->isActive());
}

TEST(Tasks, ZaLookupStartsAtTheTypedTextAndEnterMovesOn)
{
    Shell s;
    // "Mateja" stands twice, so four tasks give three distinct names for the list: Ana, Mateja and
    // Zala.
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'a', NULL, '');"
             "INSERT INTO opravila VALUES ('Mateja', 'Bor', 'b', NULL, '');"
             "INSERT INTO opravila VALUES ('Zala', 'Bor', 'c', NULL, '');"
             "INSERT INTO opravila VALUES ('Mateja', 'Bor', 'd', NULL, '');");
    shell::TasksGrid *grid = s.main->Tabela;
    shell::TasksModel *m = grid->tasks();
    std::vector<shell::CellLookupRequest> opened;
    // The hook collects the requests in a local vector held by reference, so it must be cleared
    // before the test ends.
    shell::setCellLookup([&](const shell::CellLookupRequest &r) { opened.push_back(r); });

    const int newRow = m->taskCount();
    grid->setCurrentIndex(m->index(newRow, 0));
    ASSERT_TRUE(m->setData(m->index(newRow, 0), QStringLiteral("Mar"), Qt::EditRole));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Xfield, QStringLiteral("ZA"));
    EXPECT_EQ(opened[0].tgridcol, 0);
    EXPECT_EQ(opened[0].rs->RecordCount(), 3); // distinct values
    // The recordset arrives already positioned: "Ana" sorts before "Mar" and "Mateja" after it, so
    // the list starts at "Mateja".
    EXPECT_EQ(opened[0].rs->Fields(QStringLiteral("za")).Value().toString(), QStringLiteral("Mateja"));
    EXPECT_EQ(grid->currentIndex().row(), newRow); // the Down key was swallowed

    // An apostrophe is a character of the text like any other: the first value at or after it.
    ASSERT_TRUE(m->setData(m->index(newRow, 0), QStringLiteral("O'N"), Qt::EditRole));
    // Called directly instead of by key. Both "Ana" and "Mateja" sort before "O'N", which leaves
    // "Zala" as the first value at or after it.
    grid->openLookup(0);
    EXPECT_EQ(opened.back().rs->Fields(QStringLiteral("za")).Value().toString(), QStringLiteral("Zala"));

    // Enter moves to the next cell.
    grid->setCurrentIndex(m->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().column(), 2);

    // Typed into the open cell, not yet written: Down starts from the typed text too.
    grid->setCurrentIndex(m->index(0, 0));
    grid->setFocus();
    // The first key sent to the grid opens the cell editor, which takes the focus. That is why
    // Down goes to the focus widget below and not to the grid.
    QTest::keyClicks(grid, QStringLiteral("Z"));
    ASSERT_TRUE(grid->editingCell());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The third request, after those for "Mar" and "O'N". The stored name in this row is still
    // "Ana", so landing on "Zala" proves that the search used the typed "Z".
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].rs->Fields(QStringLiteral("za")).Value().toString(), QStringLiteral("Zala"));
    EXPECT_EQ(grid->currentIndex().row(), 0);

    shell::setCellLookup({});
}

// The list opens right under the row being edited, at the cell's left edge: never over the row.
TEST(Tasks, ZaLookupOpensUnderTheEditedRow)
{
    Shell s;
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'a', NULL, '');"
             "INSERT INTO opravila VALUES ('Zala', 'Bor', 'b', NULL, '');");
    // Away from the screen origin, window and global coordinates differ, so a position not mapped
    // to the screen would show up as wrong.
    s.main->move(120, 90);
    QApplication::processEvents();
    shell::TasksGrid *grid = s.main->Tabela;
    std::vector<shell::CellLookupRequest> opened;
    shell::setCellLookup([&](const shell::CellLookupRequest &r) { opened.push_back(r); });
    for (int row : {0, 1}) {
        grid->setCurrentIndex(grid->tasks()->index(row, 0));
        grid->setFocus();
        QTest::keyClicks(grid, QStringLiteral("Z"));
        ASSERT_TRUE(grid->editingCell());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(opened.size(), size_t(row + 1));
        const QRect cell = grid->visualRect(grid->tasks()->index(row, 0));
        // QRect::bottom() is the last pixel inside the cell, so one more gives the first pixel
        // below it: a cell with top 20 and height 20 has bottom 39, and the list may start at 40.
        const QPoint rowBottom = grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
        // The request gives its position in twips, while the cell rectangle is in pixels.
        const int top = grid::toPixels(opened.back().Top), left = grid::toPixels(opened.back().Left);
        // The top may lie up to one row height below the row, but not on it: with a row bottom at
        // 300 and a height of 20, 300 to 319 pass. The left edge must match exactly.
        EXPECT_GE(top, rowBottom.y()) << row;
        EXPECT_LT(top, rowBottom.y() + cell.height()) << row;
        EXPECT_EQ(left, rowBottom.x()) << row;
        // Closes the open editor before the next row is tried, so its first key opens a new one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    shell::setCellLookup({});
}

// With no task there are no names to offer: the returned request has no recordset and the hook is
// not called.
TEST(Tasks, NoLookupWithoutTasks)
{
    Shell s;
    setUp(s);
    int opened = 0;
    shell::setCellLookup([&](const shell::CellLookupRequest &) { ++opened; });
    EXPECT_FALSE(s.main->Tabela->openLookup(0).rs);
    EXPECT_EQ(opened, 0);
    shell::setCellLookup({});
}

TEST(Tasks, AClickThatActivatesTheMainWindowKeepsTheClickedRow)
{
    Shell s;
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');"
             "INSERT INTO opravila VALUES ('Eva', 'Bor', 'Drugo', '2026-12-02', '');");
    shell::TasksGrid *grid = s.main->Tabela;
    shell::TasksModel *m = grid->tasks();
    // Another window is active; the user clicks into the new row of the tasks grid, which
    // activates the main window only after the click has put the cell under the cursor.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    // Puts the focus outside the grid, so the click is what brings it back.
    s.main->Command1->setFocus();
    const QModelIndex newRow = m->index(m->taskCount(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(newRow).center());
    ASSERT_EQ(grid->currentIndex(), newRow);
    // Called by hand after the click to fix the order under test: the cell is already current when
    // the activation runs. With two tasks the clicked row is row 2, and a jump to the last task
    // would land on row 1.
    s.main->Form_Activate();
    EXPECT_EQ(grid->currentIndex(), newRow); // typing now adds a task, it does not overwrite one
}

// Goes through both ways of ending, each with a shell of its own, because the first ending uses
// the shell up. The cells are set through the model and no editor is open; the test with typed
// cells covers that case.
TEST(Tasks, EndingTheProgramWritesATaskBeingEdited)
{
    for (const char *how : {"konec", "close"}) {
        Shell s;
        setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
        shell::TasksModel *m = s.main->Tabela->tasks();
        ASSERT_TRUE(m->setData(m->index(1, 0), QStringLiteral("Eva"), Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(1, 2), QStringLiteral("Zadnja naloga"), Qt::EditRole));
        ASSERT_TRUE(m->editing());
        if (QByteArray(how) == "konec") s.action("konec")->trigger();
        else s.main->close();
        // Exactly one exit is expected, so an ending that runs its exit path twice fails here too.
        EXPECT_EQ(s.exits, 1) << how;
        // A separate connection checks the file after the program has ended, without leaning on
        // the connection the program used.
        auto cn = db::Connection::create();
        cn->Open(shelltest::jet(QStringLiteral("TOLSIF.MDB")));
        EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("select * from opravila where Besedilo='Zadnja naloga'"))->RecordCount(), 1)
            << how;
        cn->Close();
    }
}

namespace {

// Types into a cell through its editor, leaving the editor open.
void typeIntoCell(shell::TasksGrid *grid, int row, int column, const QString &text)
{
    // Focus and current cell come first, since the grid sends the first key to the current cell.
    grid->setFocus();
    grid->setCurrentIndex(grid->tasks()->index(row, column));
    // The first character goes to the grid and opens the editor, and the rest go to the editor
    // that now has the focus: "3212" is sent as "3" and then "212". The text must therefore hold
    // at least one character.
    QTest::keyClicks(grid, text.left(1));
    ASSERT_TRUE(grid->editingCell());
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
}

} // namespace

using shelltest::taskRowsWhere;

TEST(Tasks, ATaskCellStillBeingTypedIsWrittenWithItsRow)
{
    // The window closed with X (or Alt+F4), "Konec", and a firm switch: the open cell counts
    // as left, so the row is written whole.
    for (const char *how : {"close", "konec", "firm"}) {
        Shell s;
        setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
        shell::TasksGrid *grid = s.main->Tabela;
        shell::TasksModel *m = grid->tasks();
        const int newRow = m->taskCount();
        grid->setCurrentIndex(m->index(newRow, 0));
        // One cell is already in the model and the other stays in the open editor, so the row is
        // complete only if the ending collects both.
        ASSERT_TRUE(m->setData(m->index(newRow, 0), QStringLiteral("Eva"), Qt::EditRole));
        typeIntoCell(grid, newRow, 2, QStringLiteral("Poklici banko"));
        if (QByteArray(how) == "close") s.main->close();
        else if (QByteArray(how) == "konec") s.action("konec")->trigger();
        else s.main->mnufirma_Click(0);
        EXPECT_FALSE(m->editing()) << how;
        // Both values are asked for in one condition: a row with "Eva" but without the typed text
        // does not count.
        EXPECT_EQ(taskRowsWhere(QStringLiteral("za='Eva' and Besedilo='Poklici banko'")), 1) << how;
    }
}

TEST(Tasks, EscOnANewRowNeverWrittenDropsItWithItsCells)
{
    // Esc in the open cell, and Esc on the row after its cells were left.
    for (bool inCell : {true, false}) {
        Shell s;
        setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
        shell::TasksGrid *grid = s.main->Tabela;
        shell::TasksModel *m = grid->tasks();
        const int newRow = m->taskCount();
        grid->setCurrentIndex(m->index(newRow, 0));
        // Gives the new row a finished cell, so Esc has more to drop than the text in the open
        // editor.
        ASSERT_TRUE(m->setData(m->index(newRow, 0), QStringLiteral("Eva"), Qt::EditRole));
        if (inCell) {
            typeIntoCell(grid, newRow, 2, QStringLiteral("Ne shrani"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            ASSERT_TRUE(m->setData(m->index(newRow, 2), QStringLiteral("Ne shrani"), Qt::EditRole));
            grid->setFocus();
            grid->setCurrentIndex(m->index(newRow, 2));
            QTest::keyClick(grid, Qt::Key_Escape);
        }
        EXPECT_FALSE(m->editing()) << inCell;
        EXPECT_EQ(m->cellText(newRow, 0), QString()) << inCell;
        // The cursor stays on the blank row, whose index is again the task count.
        EXPECT_EQ(grid->currentIndex().row(), m->taskCount()) << inCell;
        // Closing writes a pending row, so finding none afterwards shows that Esc dropped the row
        // and did not merely hide it.
        s.main->close();
        EXPECT_EQ(taskRowsWhere(QStringLiteral("za='Eva' or Besedilo='Ne shrani'")), 0) << inCell;
    }
}

TEST(Tasks, TheProgramsOwnPromptsAreNoDeactivation)
{
    Shell s;
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');");
    shell::TasksModel *m = s.main->Tabela->tasks();
    // Keeps the focus out of the grid, so that a requery missing below cannot be put down to it.
    s.main->Command1->setFocus();
    s.main->Form_Activate();
    ASSERT_TRUE(s.main->Timer1->isActive());
    // A task arrives meanwhile: a requery would show it.
    s.sql(QStringLiteral("TOLSIF.MDB"), "INSERT INTO opravila VALUES ('Eva', 'Bor', 'Drugo', '2026-12-02', '');");
    // One of each of five standard Qt dialogs, held by the base class so that a single loop can
    // show them. The class name in the messages tells which one failed.
    std::unique_ptr<QWidget> prompts[] = {std::make_unique<QMessageBox>(), std::make_unique<QInputDialog>(),
                                          std::make_unique<QFileDialog>(), std::make_unique<QFontDialog>(),
                                          std::make_unique<QColorDialog>()};
    for (auto &box : prompts) {
        box->show();
        QApplication::setActiveWindow(box.get());
        EXPECT_TRUE(s.main->Timer1->isActive()) << box->metaObject()->className();
        // Hidden before the main window is made active again, as when a prompt is answered and
        // control returns.
        box->hide();
        QApplication::setActiveWindow(s.main.get());
        EXPECT_EQ(m->taskCount(), 1) << box->metaObject()->className(); // no requery
    }
    // Another window of the program: the timer stops, and coming back requeries.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(s.main->Timer1->isActive());
    QApplication::setActiveWindow(s.main.get());
    // The task added before the loop appears only now, which also shows that the counts of 1 above
    // were not due to a missing row.
    EXPECT_EQ(m->taskCount(), 2);
    EXPECT_TRUE(s.main->Timer1->isActive());
}

// Leaving the row starts the write, the refusal opens a box, and the box moves the focus while the
// row is still pending. That focus change must not start a second write and a second box.
TEST(Tasks, AFailedWriteShowsOneErrorBox)
{
    Shell s;
    // The trigger makes the database itself refuse the insert, and only for the text "napaka", so
    // the failure passes through the normal write path.
    setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');"
             "CREATE TRIGGER zavrni BEFORE INSERT ON opravila WHEN NEW.Besedilo = 'napaka'"
             " BEGIN SELECT RAISE(ABORT, 'zavrnjeno'); END;");
    shell::TasksGrid *grid = s.main->Tabela;
    shell::TasksModel *m = grid->tasks();
    // A real error box takes the focus from the grid while it is open.
    struct BoxTakingTheFocus : ui::TestPrompter {
        QWidget *main = nullptr;
        int msgBox(const QString &text, int style, const QString &title) override
        {
            // A line edit without a parent is a window of its own that can hold the focus, which
            // stands in for the error box.
            QLineEdit box;
            box.show();
            QApplication::setActiveWindow(&box);
            box.setFocus();
            QApplication::processEvents();
            // The base class records the call and gives the prepared answer, here while the focus
            // is away from the grid.
            const int r = TestPrompter::msgBox(text, style, title);
            box.hide();
            // Gives the activation back to the main window before returning, and the event run
            // delivers the focus changes inside the call, where a repeated write would be counted.
            QApplication::setActiveWindow(main);
            QApplication::processEvents();
            return r;
        }
    } p;
    p.main = s.main.get();
    // One answer is prepared before the write, to match the one box expected.
    p.answer(ui::vbOK);
    const int newRow = m->taskCount();
    grid->setFocus();
    grid->setCurrentIndex(m->index(newRow, 0));
    ASSERT_TRUE(m->setData(m->index(newRow, 0), QStringLiteral("Eva"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(newRow, 2), QStringLiteral("napaka"), Qt::EditRole));
    grid->setCurrentIndex(m->index(0, 0)); // leaving the row writes it, and the write fails
    EXPECT_EQ(p.calls().size(), 1u);
    EXPECT_TRUE(m->editing()); // nothing typed is lost
    // The refused row is still pending, so it is dropped here before the shell goes away.
    EXPECT_TRUE(m->cancelNewRow());
}

// A date cell that holds no date: leaving it by Tab, Enter or a click on another row names the
// column, keeps the cell open with what was typed and the focus in it; no type error, nothing
// emptied. A date then typed over it is stored.
TEST(Tasks, AWrongDateInTheDateCellIsNamedAndTheCellKeepsTheFocus)
{
    for (const char *how : {"tab", "enter", "click"}) {
        SCOPED_TRACE(how);
        Shell s;
        setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');"
                 "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Drugo', '2026-12-02', '');");
        ui::TestPrompter prompts;
        shell::TasksGrid *grid = s.main->Tabela;
        shell::TasksModel *m = grid->tasks();
        // Column 3 is Datum, and "3212" cannot be read as a date.
        typeIntoCell(grid, 0, 3, QStringLiteral("3212"));
        QWidget *editor = QApplication::focusWidget();
        // Prepared before the key or click, because the message comes up while that event is being
        // handled.
        prompts.answer(ui::vbOK);
        if (QByteArray(how) == "tab")
            QTest::keyClick(editor, Qt::Key_Tab);
        else if (QByteArray(how) == "enter")
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(1, 1)).center());
        QApplication::processEvents();
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.last().text.contains("Datum")) << prompts.last().text.toStdString();
        EXPECT_FALSE(prompts.last().text.contains("napake")) << prompts.last().text.toStdString();
        EXPECT_TRUE(grid->editingCell());
        EXPECT_EQ(grid->currentIndex(), m->index(0, 3));
        auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), "3212");
        // The stored date is still the seeded 1 December 2026; the literal between the # signs
        // puts the month first.
        EXPECT_EQ(taskRowsWhere(QStringLiteral("Besedilo='Prvo' and Datum=#12/1/2026#")), 1);

        // Selects the rejected text, so the typing replaces "3212" and is not added to it.
        QTest::keyClick(open, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(open, "3.12.2026");
        QTest::keyClick(open, Qt::Key_Tab);
        // Tab only leaves the cell; moving to another row is what writes the date.
        grid->setCurrentIndex(m->index(1, 0));
        QApplication::processEvents();
        // Still the one message from before: the corrected date raises no other.
        EXPECT_EQ(prompts.calls().size(), 1u);
        // Typed with the day first and queried with the month first: 3.12.2026 is 3 December, so
        // #12/3/2026#.
        EXPECT_EQ(taskRowsWhere(QStringLiteral("Besedilo='Prvo' and Datum=#12/3/2026#")), 1);
    }
}

namespace {

// A date the cell's check takes is stored as the check read it: eight digits, a two-digit year,
// never read a second time by another rule.
TEST(Tasks, ADateTheCellTakesIsStoredAsItsCheckReadIt)
{
    // The typed form has the day first and the stored literal the month first: "15062026" splits
    // into 15, 06 and 2026. The year 30 must come out as 2030, not 1930, and the day 30 cannot be
    // taken for a month.
    const struct {
        const char *typed, *stored;
    } cases[] = {{"15062026", "#6/15/2026#"}, {"3.12.26", "#12/3/2026#"}, {"30.6.30", "#6/30/2030#"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Shell s;
        setUp(s, "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');"
                 "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Drugo', '2026-12-02', '');");
        ui::TestPrompter prompts;
        shell::TasksGrid *grid = s.main->Tabela;
        shell::TasksModel *m = grid->tasks();
        typeIntoCell(grid, 0, 3, QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Leaves the row, so the date is written before the query below looks for it.
        grid->setCurrentIndex(m->index(1, 0));
        QApplication::processEvents();
        // An accepted date raises no message; the texts of unexpected ones are printed on failure.
        EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(taskRowsWhere(QStringLiteral("Besedilo='Prvo' and Datum=%1").arg(QString::fromLatin1(c.stored))), 1);
    }
}

} // namespace
