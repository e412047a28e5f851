// The direct postings editor by its controls: the list, a new row with its cost centre and
// kind, the refused codes, the cost-centre filter, the cell lookups, the keys, delete in
// read-only mode, and the hand-overs to the print and filter dialogs.
#include "editfixture.h"

#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "oboledit/sifobol.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/toolbar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using edittest::Editors;

namespace {

// Each test starts from the same three postings and a freshly opened editor. The amounts 100, 50
// and 70 differ, so ordering by amount gives a fixed sequence. The editor's own order by kind is
// 101, 401, 601, and the tests rely on it when they move to the first, last or previous record.
struct DirectPostings : Editors {
    std::unique_ptr<oboledit::sifobol> w;
    // The rows go in before the editor opens, so that it opens on them. A test that later changes
    // a table by SQL opens the editor again.
    void SetUp() override
    {
        firm.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO, izvor) VALUES"
                            " ('2025-03-05','2001','401',100,'Plače uprave','O',NULL),"
                            " ('2025-03-06','1100','101',50,'Prodaja','P',NULL),"
                            " ('2025-03-31','2001','601',70,'REŽIJSKI PRIHODKI','P','R');");
        w = open<oboledit::sifobol>();
    }
    // Reads the table from the database rather than from the grid, so a test sees what was really
    // written. A row comes back as one string with its cells joined by a bar, for example
    // "1100|101|50|Prodaja|P".
    QStringList obol() const
    {
        return rows("SELECT Strm, VS, Znesek, Opis, PO FROM obol ORDER BY Znesek");
    }
};

// Kind 101 was inserted second but sorts first. That is why the cost-centre box opens on 1100 and
// not on the 2001 of the first row inserted.
TEST_F(DirectPostings, OpensSortedByKindWithItsCommands)
{
    EXPECT_EQ(w->windowTitle(), "Direktne knjižbe obola");
    EXPECT_EQ(w->baseSql, "Select * from obol ");
    EXPECT_EQ(w->rs->Sort(), "vs");
    EXPECT_EQ(w->rs->Fields("VS").Value().toString(), "101");
    const QStringList captions{"Datum", "STRM", "Vrsta stroška prihodka", " Znesek", "Opis"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(w->Tabela->Columns(i).Caption(), captions[i]);
    // Buttons are numbered from 1, so Buttons(17) is the last of the 17; the grid's columns are
    // numbered from 0.
    ASSERT_EQ(w->Gumbi->buttonCount(), 17);
    EXPECT_EQ(w->Gumbi->Buttons(17).Description(), "Citapise");
    EXPECT_EQ(w->Gumbi->Buttons(4).ToolTipText(), "Novi konto");
    EXPECT_EQ(w->Strm->currentText(), "1100"); // the first row's cost centre
    EXPECT_EQ(w->strmopis->text(), "Obdelava");
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: 1");
    // Rows of the allocation are listed like any other.
    EXPECT_TRUE(obol().contains("2001|601|70|REŽIJSKI PRIHODKI|P"));
}

TEST_F(DirectPostings, NewRowWhileFilteredTakesTheComboAndTheKind)
{
    w->Strm->setEditText("2001");
    ASSERT_TRUE(w->Strm_Validate());
    EXPECT_EQ(w->rs->Filter().toString(), "strm='2001'");
    // Two of the three rows, kinds 401 and 601, belong to 2001. With one cost centre left in the
    // list its column is hidden, and it must come back once the filter goes.
    EXPECT_FALSE(w->Tabela->Columns(1).Visible());
    EXPECT_EQ(w->rs->RecordCount(), 2);

    // Starting the new row while filtered starts it again at the end of the whole list.
    w->Novi();
    w->Tabela->setCol(3);
    w->Tabela->Columns(3).setText("1");
    QApplication::processEvents();
    // A lifted filter is a value that is not a string, so the type is tested here rather than an
    // empty text.
    EXPECT_TRUE(w->rs->Filter().isString() == false);
    EXPECT_TRUE(w->Tabela->Columns(1).Visible());
    EXPECT_TRUE(w->rs->Sort().isEmpty());
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    // The box keeps 2001 although the filter is gone. The cost-centre cell is not typed in this
    // test, yet the stored row below carries 2001.
    EXPECT_EQ(w->Strm->currentText(), "2001");

    EXPECT_TRUE(type(w->Tabela, 4, "Moj opis", 3));
    EXPECT_TRUE(type(w->Tabela, 3, "12,5", 2));
    EXPECT_TRUE(type(w->Tabela, 2, "201", 0)); // the kind replaces the typed description
    EXPECT_TRUE(type(w->Tabela, 0, "1.3.2025", 4));
    // Moving to another record leaves the new row, and that writes it; the database is read only
    // afterwards. The "O" expected in PO was not typed either.
    w->rs->MoveFirst();
    QApplication::processEvents();
    EXPECT_TRUE(obol().contains("2001|201|12,5|Stroški materia|O")) << obol().join(" / ").toStdString();
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(DirectPostings, OnlyTheDateLeavesTheRowWithoutCostCentre)
{
    w->Strm->setEditText("2001");
    w->Strm->setEditText(""); // no cost centre chosen
    w->Novi();
    EXPECT_TRUE(type(w->Tabela, 0, "2.3.2025", 4));
    w->Tabela->setCol(0);
    w->rs->MoveFirst();
    QApplication::processEvents();
    // The null is turned into a visible text, so it cannot be mistaken for an empty code. The
    // one-day range picks out the new row, as the fixture's rows are dated the 5th, 6th and 31st.
    EXPECT_TRUE(rows("SELECT coalesce(Strm,'<null>') FROM obol WHERE Datum >= '2025-03-02' AND Datum < '2025-03-03'")
                    .contains("<null>"));
}

TEST_F(DirectPostings, NewRowWritesTheRowBeingEdited)
{
    // In the order 101, 401, 601 this stops on the middle row, kind 401.
    w->rs->MoveLast();
    w->rs->MovePrevious();
    EXPECT_TRUE(type(w->Tabela, 4, "Popravljen opis", 3));
    // The new row is started while the description is still being edited, so the edit has to reach
    // the table before the grid moves on.
    w->Novi();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_TRUE(obol().join("/").contains("Popravljen opis"));
    w->Tabela->setDataChanged(false);
}

TEST_F(DirectPostings, UnknownCodesAreRefusedWithTheirMessage)
{
    const struct {
        int col;
        const char *value, *message;
    } cases[] = {
        {1, "9999", "Stroškovno mesto ne obstaja!"},
        {2, "999", "Vrsta stroška/prihodka ne obstaja!"},
        {2, "", "Vrsta stroška/prihodka ne obstaja!"}, // an emptied kind is no kind
    };
    const QStringList before = obol();
    for (const auto &c : cases) {
        // Cleared for each case, so that the count of one below is this case's message alone.
        prompts.clear();
        w->rs->MoveFirst();
        EXPECT_FALSE(type(w->Tabela, c.col, QString::fromUtf8(c.value), 3)) << c.value;
        ASSERT_EQ(prompts.calls().size(), 1u) << c.value;
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts.last().title, "Napaka");
        // The refused text is still pending in the cell. Without dropping it, the next case's move
        // to the first row would meet it again.
        w->Tabela->setDataChanged(false);
    }
    EXPECT_EQ(obol(), before);
}

// An amount that is no number is refused by the column's name and why, as a box refuses it.
TEST_F(DirectPostings, WrongTypeGivesTheGridErrorBox)
{
    const QStringList before = obol();
    w->rs->MoveFirst();
    w->Tabela->setCol(3);
    w->Tabela->Columns(3).setText("abc");
    w->Tabela->setCol(4);
    // Leaving the cell and then the row makes the grid take up the text. The first box shown is
    // the one checked, whichever of the two moves raised it.
    w->rs->MoveLast();
    QApplication::processEvents();
    ASSERT_FALSE(prompts.calls().empty());
    EXPECT_EQ(prompts.calls().front().text, "Polje \"Znesek\" mora vsebovati število!") << prompts.texts().join("/").toStdString();
    EXPECT_EQ(prompts.calls().front().title, "Napaka pri vnosu");
    w->Tabela->setDataChanged(false);
    EXPECT_EQ(obol(), before);
}

TEST_F(DirectPostings, CostCentreFieldChecksAndQuotes)
{
    w->Strm->setEditText("7777");
    EXPECT_FALSE(w->Strm_Validate());
    EXPECT_EQ(prompts.texts(), QStringList{"Strm/nalog ne obstaja v šifrantu!"});
    firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('O''1','Z narekovajem');");
    // Opened again after the insert, so that the editor works with the added code.
    w = open<oboledit::sifobol>();
    // The code goes into the filter with its quote doubled.
    w->Strm->setEditText("O'1");
    EXPECT_TRUE(w->Strm_Validate());
    EXPECT_EQ(w->rs->Filter().toString(), "strm='O''1'");
    // A code that exists but has no postings is still valid: the check passes and the list is
    // simply empty.
    EXPECT_EQ(w->rs->RecordCount(), 0);
    EXPECT_EQ(w->strmopis->text(), "Z narekovajem");
    w->Strm->setEditText("");
    EXPECT_TRUE(w->Strm_Validate());
    EXPECT_TRUE(w->rs->Filter().isString() == false);
    EXPECT_TRUE(w->Tabela->Columns(1).Visible());
    EXPECT_EQ(w->rs->RecordCount(), 3);
}

TEST_F(DirectPostings, CellLookupsFilterTheirLists)
{
    // In column 1, "#12" and a bare "12" both search by code, while "?Upr" searches by
    // description. In column 2 the bare "O'1" goes to the description, its quote doubled, and
    // "#20" to the code. An empty cell leaves the list without filter or order. The comparison is
    // "from here on", not equality.
    const struct {
        int col;
        const char *cell, *filter, *sort;
    } cases[] = {
        {1, "#12", "nalog >='12' ", "nalog"},
        {1, "?Upr", "Opis >='Upr' ", "Opis"},
        {1, "12", "nalog >='12' ", "nalog"},
        {1, "", "", ""},
        {2, "O'1", "Opis >= 'O''1' ", "Opis"},
        {2, "#20", "vsp >= '20' ", "vsp"},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        w->Tabela->setCol(c.col);
        w->Tabela->Columns(c.col).setText(QString::fromUtf8(c.cell));
        w->lookupColumn(c.col);
        auto list = c.col == 1 ? w->rsNalogiList : w->rsVspList;
        // The expected filters end in a space that the recordset does not give back, hence the
        // trimming. A filter that is not a string counts as empty text.
        EXPECT_EQ(list->Filter().isString() ? list->Filter().toString() : QString(), QString::fromUtf8(c.filter).trimmed())
            << c.cell;
        EXPECT_EQ(list->Sort(), QString::fromUtf8(c.sort)) << c.cell;
        auto &g = dialogs::Gridt::instance();
        EXPECT_EQ(g.rs, list);
        EXPECT_EQ(g.Xfield, c.col == 1 ? "nalog" : "vsp");
        g.Unload();
        w->Tabela->setDataChanged(false);
    }
    // The picker of Strm opens on the list as the last lookup left it.
    w->lookupColumn(1);
    dialogs::Gridt::instance().Unload();
    w->Tabela->setDataChanged(false);
    // The drop-down must find the box's 2001 within this narrowed list and leave the filter as it
    // was.
    w->rsNalogiList->setFilter("nalog >='2' ");
    w->Strm->setEditText("2001");
    w->Strm_DropDown();
    EXPECT_EQ(w->rsNalogiList->Fields("nalog").Value().toString(), "2001");
    EXPECT_EQ(w->rsNalogiList->Filter().toString(), "nalog >='2'");
    dialogs::GridR::instance().Unload();
}

TEST_F(DirectPostings, TypedKeys)
{
    const struct {
        int col;
        int key, expected;
    } cases[] = {
        {0, 0x10D, 0x10C}, // č -> Č
        {1, 0x10D, 0x10D}, // the cost-centre column keeps what is typed
        {2, 'a', 'A'},
        {3, '.', ','},
        {4, 'b', 'B'},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        w->Tabela->setCol(c.col);
        int k = c.key;
        // The key is passed by reference and the editor's handler may replace it, so k afterwards
        // is the character that would be entered.
        Q_EMIT w->Tabela->KeyPress(k);
        EXPECT_EQ(k, c.expected) << c.col;
    }
    // Neither the amount nor the date is held to a count of characters: "01.02.2012" is typed whole.
    w->Tabela->setCol(3);
    // Nine digits are already in the cell; a tenth that comes back unchanged has been let through.
    w->Tabela->Columns(3).setText("123456789");
    int k = '1';
    Q_EMIT w->Tabela->KeyPress(k);
    EXPECT_EQ(k, '1');
    w->Tabela->setDataChanged(false);
    w->Tabela->setCol(0);
    w->Tabela->Columns(0).setText("01.02.20");
    k = '1';
    Q_EMIT w->Tabela->KeyPress(k);
    EXPECT_EQ(k, '1');
    w->Tabela->setDataChanged(false);
}

TEST_F(DirectPostings, DeleteWorksAlsoReadOnly)
{
    w->Citapise();
    EXPECT_FALSE(w->Tabela->AllowUpdate());
    EXPECT_FALSE(w->mnuvnos->isChecked());
    EXPECT_EQ(w->Gumbi->buttonByDescription("Citapise")->Image(), 8);
    w->rs->MoveFirst(); // the list's first row: kind 101
    // The button deletes the current row although updates are switched off, and no question is
    // asked first.
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje"));
    EXPECT_EQ(rows("SELECT VS FROM obol ORDER BY VS"), QStringList({"401", "601"}));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(DirectPostings, PrintAndFilterHandOvers)
{
    w->Strm->setEditText("2001");
    ASSERT_TRUE(w->Strm_Validate());
    w->mnutiskaj->trigger();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    // The active filter is appended to the heading, so the print names the part of the list it
    // covers.
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov(), "Direktne knjižbe obola   strm='2001'");
    dialogs::frmTISK::instance()->close();

    w->rs->MoveFirst();
    // The current column decides which field the filter dialog offers: column 2 gives "VS". The
    // order "vs" comes over from the list.
    w->Tabela->setCol(2);
    w->Filtrira();
    auto &f = dialogs::ADORfilt::instance();
    EXPECT_EQ(f.ast, 6);
    EXPECT_EQ(f.Label1->text(), "Select * from obol WHERE ");
    EXPECT_EQ(f.ImePolja->currentText(), "VS");
    EXPECT_EQ(f.SortFilter->text(), "vs");
    f.close();
    // Qt does not deliver deferred deletions through a plain processEvents call, so they are sent
    // explicitly before the test ends.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The navigator names the record the grid stands on, and the row for a new record as new: after
// Ctrl+End, on a new row started with "Novi" and with Insert, and back on the rows.
TEST_F(DirectPostings, TheNavigatorNamesTheRowForANewRecordAsNew)
{
    w->Tabela->setFocus();
    QTest::keyClick(w->Tabela, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: nov");
    QTest::keyClick(w->Tabela, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: 3");
    w->Novi();
    QApplication::processEvents();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: nov");
    // Nothing was typed into the new row, so leaving it returns to the existing records.
    QTest::keyClick(w->Tabela, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: 1");
    QTest::keyClick(w->Tabela, Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: nov");
}

TEST_F(DirectPostings, EmptyTable)
{
    // The fixture's editor is already open on three rows, so the table is emptied and a second
    // editor opened on it.
    firm.sql("ZEV.MDB", "DELETE FROM obol;");
    w = open<oboledit::sifobol>();
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: nov");
    w->Citapise(); // nothing on an empty list
    EXPECT_TRUE(w->Tabela->AllowUpdate());
    w->Novi();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    // Only the saving of the picture is checked, not what it shows.
    EXPECT_TRUE(w->grab().save(edittest::shot("sifobol-empty")));
}

} // namespace
