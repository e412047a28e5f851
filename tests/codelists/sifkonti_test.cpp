// The chart of accounts: the check sequence with its messages, the OBOL kind column of the
// selected variant, upper-case typing and the row check.
#include "codelists/sifkonti.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

#include <QLineEdit>
#include <QTest>

namespace {

using codelisttest::Firm;

struct Konti : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    // The check boxes are OK-only: every test compares their texts.
    const bool quiet = (prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}), true);
    std::unique_ptr<codelists::sifkonti> w;
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB", "INSERT INTO KONTI (Konto, Naziv, OBOL, OBOL2) VALUES ('1','Razred 1',NULL,NULL),"
                               " ('12','Skupina',NULL,NULL), ('120','Kupci','101','K2'), ('4','Stroški',NULL,NULL);");
        firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('101','Prihodki','P');"
                           "INSERT INTO OBOLVSP2 (vsp, Opis, PO) VALUES ('K2','Kupci','P');");
    }
    void open()
    {
        w.reset(new codelists::sifkonti);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    // Types into a cell of the current row and leaves it; the boxes shown on the way.
    QStringList type(int col, const QString &text)
    {
        prompts.clear();
        w->Tabela->setCol(col);
        w->Tabela->Columns(col).setText(text);
        w->Tabela->setCol(col == 0 ? 1 : 0);
        return prompts.texts();
    }
};

TEST_F(Konti, KeyChecks)
{
    open();
    const struct {
        const char *key;
        QStringList boxes;
    } cases[] = {
        {"3", {}},
        {"121", {}},
        {"12045", {}},
        {"120", {"Konto že obstaja v šifrantu!"}},
        {"23", {"Ne obstaja ustrezen sintetični konto!"}},
        {"131", {"Ne obstaja ustrezen sintetični konto!"}},
        {"13045", {"Ne obstaja tromestni sintetični konto!"}},
        {"120456789", {"Dolžina polja presega maksimalno dolžino! (8) "}},
        {"130456789", {"Dolžina polja presega maksimalno dolžino! (8) ", "Ne obstaja tromestni sintetični konto!"}},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        EXPECT_EQ(type(0, QString::fromUtf8(c.key)), c.boxes) << c.key;
        w->Tabela->setDataChanged(false);
    }
}

// Insert pressed in the grid begins a new row.
TEST_F(Konti, InsertInTheGridBeginsANewRow)
{
    open();
    QApplication::setActiveWindow(w.get());
    w->Tabela->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    w->Tabela->setDataChanged(false);
}

// Without the kinds table of the variant the chart still opens: one message names the table and
// the ledger database, and a kind typed into the grid is refused with that reason.
TEST_F(Konti, AMissingKindsTableIsNamedAndTheChartOpensWithoutIt)
{
    firm.sql("GK.MDB", "ALTER TABLE OBOLVSP RENAME TO OBOLVSP_STARA;");
    open();
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(prompts.calls().size(), 1u);
    const QString text = prompts.calls()[0].text;
    EXPECT_TRUE(text.startsWith("Tabele vrst stroškov/prihodkov OBOLVSP v bazi glavne knjige ")) << text.toStdString();
    EXPECT_TRUE(text.contains("GK.MDB", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(w->vspCheckRs);
    w->rs->MoveFirst();
    EXPECT_EQ(type(10, "101"), QStringList{text});
    EXPECT_EQ(w->Tabela->Col(), 10);
    w->Tabela->setDataChanged(false);
}

// A refused one-letter flag typed in the grid: one message, the cell stays open on the flag with
// its letter selected, so the next letter typed replaces it and Tab then goes on.
TEST_F(Konti, ARefusedFlagIsReplacedByTheNextLetterTyped)
{
    open();
    QApplication::setActiveWindow(w.get());
    w->rs->MoveFirst();
    w->Tabela->setFocus();
    w->Tabela->setCol(2);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "X");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(prompts.texts(), QStringList{"Vnesi O-obe strani,N-ne knjiži se"});
    EXPECT_EQ(w->Tabela->Col(), 2);
    EXPECT_EQ(w->Tabela->selectionModel()->selectedIndexes(), QModelIndexList{w->Tabela->currentIndex()});
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectedText(), "X");
    prompts.clear();
    QTest::keyClicks(cell, "O");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(w->Tabela->Col(), 3);
    EXPECT_EQ(w->rs->Fields("Stran").Value().toString(), "O");
    w->Tabela->setDataChanged(false);
}

TEST_F(Konti, FlagColumnsAndLengths)
{
    open();
    const struct {
        int col;
        const char *value;
        QStringList boxes;
    } cases[] = {
        {2, "O", {}}, {2, "", {}}, {2, "X", {"Vnesi O-obe strani,N-ne knjiži se"}},
        {3, "D", {}}, {3, "B", {"Vnesi D-da/N-ne"}}, {5, "N", {}},
        {6, "B", {}}, {9, "N", {"Vnesi B-v breme/D-v dobro"}},
        {4, "DD", {"Dolžina polja presega maksimalno dolžino! (1) "}},
        {1, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {"Dolžina polja presega maksimalno dolžino! (40) "}},
        {10, "101", {}},
        {10, "999", {"Šifra ne obstaja v šifrantu vrste prihodkov/odhodkov"}},
        {10, "12345678", {"Dolžina polja presega maksimalno dolžino! (7) ",
                          "Šifra ne obstaja v šifrantu vrste prihodkov/odhodkov"}},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        EXPECT_EQ(type(c.col, QString::fromUtf8(c.value)), c.boxes) << c.col << " " << c.value;
        w->Tabela->setDataChanged(false);
    }
    // The title of the side-column box.
    w->rs->MoveFirst();
    type(8, "X");
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].title, "Napaka!");
    w->Tabela->setDataChanged(false);
}

TEST_F(Konti, KindColumnFollowsTheVariantAndTypingIsUpperCased)
{
    core::settings().obolIzbrani = "2";
    core::settings().obolVspTable = "OBOLVSP2";
    open();
    EXPECT_EQ(w->Tabela->Columns(10).DataField(), "OBOL2");
    EXPECT_EQ(w->Tabela->Columns(10).Caption(), "VRSTA PO (OBOL)");
    w->rs->MoveFirst();
    EXPECT_TRUE(type(10, "K2").isEmpty());
    EXPECT_EQ(type(10, "101"), QStringList({"Šifra ne obstaja v šifrantu vrste prihodkov/odhodkov"}));
    w->Tabela->setDataChanged(false);

    w->Tabela->setCol(2);
    int key = 'o';
    Q_EMIT w->Tabela->KeyPress(key);
    EXPECT_EQ(key, 'O');
    w->Tabela->setCol(1);
    key = 'o';
    Q_EMIT w->Tabela->KeyPress(key);
    EXPECT_EQ(key, 'o');
}

TEST_F(Konti, NameBeforeNumberInANewRow)
{
    open();
    w->Novi();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_TRUE(w->rs->Sort().isEmpty());
    const QStringList boxes = type(1, "Blagajna");
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), "Konto ne sme biti prazen!");
    w->Tabela->setDataChanged(false);
}

TEST_F(Konti, ScreenshotOnTheDemoFirm)
{
    codelisttest::DemoFirm demo;
    open();
    EXPECT_GT(w->rs->RecordCount(), 10);
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/codelists-sifkonti.png"));
}

} // namespace
