// The postal codes on a small partner database: silent key checks, new rows, delete, the
// read-only toggle, the record caption, the error box and the grid layout memory.
#include "codelists/sifposte.h"
#include "codelistsfixture.h"

#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "support/actingprompter.h"

#include <QTest>

#include <functional>

namespace {

using codelisttest::Firm;

// Each test starts with its own firm, prompter and open window. The rows are seeded out of code
// order, with '3000' last, so a test can tell seeding order from sorted order. The window is
// declared last and so is destroyed first, while the prompter and the firm still exist.
struct Posta : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::sifposte> w;
    void SetUp() override
    {
        firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Ljubljana'), ('2000','Maribor'),"
                                " ('4000','Kranj'), ('3000','Celje');");
        open();
    }
    void open()
    {
        // reset builds the new window before it destroys the old one, so a test that needs the
        // first one closed must close it itself.
        w.reset(new codelists::sifposte);
        // The unique_ptr owns the window; if close() deleted it as well, the next reset would
        // delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    // Reads the database rather than the grid, so an edit shows here only once its row has been
    // saved.
    QStringList codes() { return firm.column("PARTNER.MDB", "SELECT Posta FROM KRAJI ORDER BY Posta"); }
    // Types a value into column `col` of the current row and leaves the cell; true when it was accepted.
    bool type(int col, const QString &text)
    {
        w->Tabela->setCol(col);
        w->Tabela->Columns(col).setText(text);
        // Leaving the cell is what runs the check: a refusal keeps Col() on `col`. The refused
        // text stays pending, so callers drop it with setDataChanged(false) or type over it.
        w->Tabela->setCol(col == 0 ? 1 : 0);
        return w->Tabela->Col() != col;
    }
};

TEST_F(Posta, OpensWithItsColumnsAndRecordCaption)
{
    EXPECT_EQ(w->windowTitle(), "Šifrant poštnih številk");
    ASSERT_EQ(w->Tabela->columnCountOf(), 2);
    EXPECT_EQ(w->Tabela->Columns(0).Caption(), "Pošta");
    EXPECT_EQ(w->Tabela->Columns(1).DataField(), "Kraj");
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: 1");
    EXPECT_EQ(w->Gumbi->buttonByDescription("Novi"), nullptr);
    // One step past the last row stands on no record, which the caption shows as "nov" instead of
    // a number.
    w->rs->MoveLast();
    w->rs->MoveNext();
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: nov");
    EXPECT_EQ(codelists::CodeListWindow::gridErrorText(3022, "Podvojen ključ"), "Napaka pri vnosu!  3022\r\nPodvojen ključ");
}

TEST_F(Posta, KeyChecksRefuseSilently)
{
    w->NovVnos();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_EQ(w->Tabela->Col(), 0);
    // A place before its code, an existing code, and an empty code are refused without a box.
    EXPECT_FALSE(type(1, "Koper"));
    // Drops the refused place so that the next new row starts without a pending edit.
    w->Tabela->setDataChanged(false);
    w->NovVnos();
    EXPECT_FALSE(type(0, "2000"));
    EXPECT_FALSE(type(0, ""));
    EXPECT_TRUE(type(0, "6000"));
    EXPECT_TRUE(type(1, "Koper"));
    // Moving off the new row is what saves it; until then '6000' is only in the grid.
    w->rs->MoveFirst();
    QApplication::processEvents();
    EXPECT_TRUE(codes().contains("6000"));
    // A code added in this session is refused as a duplicate too.
    w->NovVnos();
    EXPECT_FALSE(type(0, "6000"));
    // One check at the end covers all the refusals above, since any box would have been recorded.
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Posta, RetypingOwnCodeIsRefused)
{
    w->rs->MoveFirst();
    // The code is unique in the table, so the refusal comes from the row's own stored value: the
    // check does not exempt the row being edited.
    EXPECT_FALSE(type(0, w->rs->Fields("Posta").Value().toString()));
    w->Tabela->setDataChanged(false);
}

TEST_F(Posta, NewRowDropsSortAndDeleteMovesOn)
{
    w->Sortiraj(1); // by place: Celje first
    EXPECT_EQ(w->rs->Sort(), "Kraj");
    w->NovVnos();
    EXPECT_TRUE(w->rs->Sort().isEmpty());
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    w->Tabela->setDataChanged(false);
    // With the sort gone the last row is '3000' Celje, the last one seeded; still sorted by place
    // it would be '2000' Maribor. The codes left after the delete therefore also prove that the
    // order was reset.
    w->rs->MoveLast();
    w->deleteMovingOn();
    EXPECT_EQ(codes(), QStringList({"1000", "2000", "4000"}));
    // No row follows the deleted one, so the position falls back to the row before it, '4000',
    // instead of staying past the end.
    EXPECT_FALSE(w->rs->EOF());
    EXPECT_EQ(w->rs->Fields("Posta").Value().toString(), "4000");
}

TEST_F(Posta, ReadOnlyToggleAndEmptyTable)
{
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Citapise"));
    EXPECT_FALSE(w->Tabela->AllowUpdate());
    EXPECT_EQ(w->Gumbi->buttonByDescription("Citapise")->Image(), 8);
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Citapise"));
    EXPECT_TRUE(w->Tabela->AllowUpdate());
    EXPECT_EQ(w->Gumbi->buttonByDescription("Citapise")->Image(), 9);

    firm.sql("PARTNER.MDB", "DELETE FROM KRAJI;");
    open();
    // On an empty table the toggle does not switch to read-only, so a first row can still be
    // entered.
    w->Citapise();
    EXPECT_TRUE(w->Tabela->AllowUpdate());
    w->NovVnos();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_EQ(w->Tabela->Col(), 0);
    EXPECT_TRUE(w->Tabela->EditActive());
}

TEST_F(Posta, LengthGuardSwallowsKeysOnceTheCellIsFull)
{
    w->rs->MoveFirst();
    const long size = w->rs->Fields("Posta").DefinedSize();
    // With a size of 0 the text below would be empty and the full cell never tested.
    ASSERT_GT(size, 0);
    w->Tabela->setCol(0);
    // KeyPress hands the key over by reference; a handler swallows it by setting it to 0.
    int key = 'A';
    Q_EMIT w->Tabela->KeyPress(key); // unmodified cell: accepted
    EXPECT_EQ(key, 'A');
    w->Tabela->Columns(0).setText(QString(size, QLatin1Char('9')));
    key = 'B';
    Q_EMIT w->Tabela->KeyPress(key);
    EXPECT_EQ(key, 0);
    key = 8; // Backspace passes
    Q_EMIT w->Tabela->KeyPress(key);
    EXPECT_EQ(key, 8);
    w->Tabela->setDataChanged(false);
}

TEST_F(Posta, ColumnWidthsComeBack)
{
    w->Tabela->Columns(1).setWidth(2400);
    // Closed before open() so that the widths are read back by a window built after the first one
    // has gone.
    w->close();
    open();
    EXPECT_NEAR(w->Tabela->Columns(1).Width(), 2400, 30);
}

TEST_F(Posta, ScreenshotOnTheDemoFirm)
{
    codelisttest::DemoFirm demo;
    // The fixture's window was opened on the small firm; a count above 10 cannot come from its
    // four rows.
    open();
    EXPECT_GT(w->rs->RecordCount(), 10);
    w->resize(w->size());
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/codelists-sifposte.png"));
}

} // namespace

namespace {

using testsupport::ActingPrompter;

} // namespace

// Runs the same locked save twice, answered once with retry and once with cancel. It does without
// the fixture because each pass needs a fresh firm and a prompter that can act while the box is
// up.
TEST(PostaShared, ARowStillLockedAfterTheWaitMayBeSavedAgainOrKeptInTheGrid)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        Firm firm;
        firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Ljubljana'), ('2000','Maribor');");
        ActingPrompter prompts;
        core::connections().cnPart->setCommandTimeout(1);
        auto w = std::make_unique<codelists::sifposte>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        // Another user's write holds the database until the message comes up.
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(firm.file("PARTNER.MDB").toUtf8().constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once. SQLite locks the whole database, so
        // holding row '2000' also blocks the save of row '1000'; the update itself changes no
        // value.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE KRAJI SET Kraj = Kraj WHERE Posta = '2000'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The lock is released while the box is up, before the answer takes effect, so a retry
        // finds the database free, and so does the later Update after a cancel.
        prompts.onMessage = [&] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

        w->rs->MoveFirst();
        w->Tabela->setCol(1);
        w->Tabela->Columns(1).setText(QStringLiteral("Ljubljana center"));
        // Leaving the cell only ends the cell's edit; the row is still unsaved until the move
        // down.
        w->Tabela->setCol(0);
        // The user goes down to the next row: the edited row is saved.
        w->Tabela->setFocus();
        QTest::keyClick(w->Tabela, Qt::Key_Down);

        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(prompts.last().title, "Tabela");
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Podatkovna baza je zaklenjena"))) << prompts.last().text.toStdString();
        // Read from the file: after a retry it holds the new place, after a cancel still the old
        // one.
        const QStringList places = firm.column("PARTNER.MDB", "SELECT Kraj FROM KRAJI WHERE Posta = '1000'");
        EXPECT_EQ(places, QStringList{retry ? "Ljubljana center" : "Ljubljana"});
        if (!retry) {
            // Kept in the grid: the next save takes it.
            EXPECT_EQ(w->rs->Fields("Kraj").Value().toString(), "Ljubljana center");
            w->rs->Update();
            EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT Kraj FROM KRAJI WHERE Posta = '1000'"), QStringList{"Ljubljana center"});
        }
        w->Tabela->setDataChanged(false);
        w->close();
        sqlite3_close(other);
    }
}
