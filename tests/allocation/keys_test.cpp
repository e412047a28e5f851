// The allocation keys editor: narrowing to one overhead centre, the cell checks with their
// messages, the pickers' filters, typing, the export read back and a look at the window.
#include "allocation/keyseditor.h"
#include "codelists/codelistsfixture.h"

#include "codelists/dropdowncombo.h"
#include "core/export.h"
#include "core/globals.h"
#include "core/userlevel.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"
#include "support/xlsxcontent.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using allocation::sifDELITEV;
using codelisttest::Firm;

struct Keys : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    const bool quiet = (prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}), true);
    std::unique_ptr<sifDELITEV> w;
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB",
                 "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('9100','UPRAVA',-1), ('9200','NABAVA',-1),"
                 " ('1010','PROIZVODNJA A',0), ('1020','PROIZVODNJA B',0), ('8000','BREZ OZNAKE',NULL),"
                 " ('O''B','S NAREKOVAJEM',-1);"
                 "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9200','1020',0.5,'B'),"
                 " ('9100','1010',0.6,'A'), ('9100','*2',0.4,'KLJUC'), ('O''B','1010',1,'Q');");
    }
    void open()
    {
        w.reset(new sifDELITEV);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    // Types into a cell of the current row and leaves the cell; the boxes shown on the way.
    QStringList type(int col, const QString &text)
    {
        prompts.clear();
        w->Tabela->setCol(col);
        w->Tabela->Columns(col).setText(text);
        w->Tabela->setCol(col == 3 ? 2 : 3);
        return prompts.texts();
    }
    // A toolbar button clicked through its object name.
    void click(const char *name)
    {
        auto *b = w->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        QApplication::processEvents();
    }
    QStringList keys() const
    {
        return firm.column("TOLSIF.MDB",
                           "SELECT rstrm || '|' || PSTRM || '|' || Faktor FROM Delitev ORDER BY rstrm, PSTRM");
    }
};

TEST_F(Keys, OpensSortedWithTheDesignedColumns)
{
    open();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Delitev pokritja režijskih stroškov"));
    ASSERT_EQ(w->Tabela->columnCountOf(), 4);
    const char *captions[] = {"Režiijsko STRM", "Produktivno STRM      (ali *1,*2,*3)", "Faktor pokrivanja", "Opis"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->Tabela->Columns(i).Caption(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(w->rs->Sort(), "rstrm");
    w->rs->MoveFirst();
    EXPECT_EQ(w->rs->Fields("rstrm").Value().toString(), "9100");
    // Moving in the list shows the row's centre in the box.
    EXPECT_EQ(w->Strm->currentText(), "9100");
    EXPECT_EQ(w->strmopis->text(), "UPRAVA");
    w->rs->MoveLast();
    EXPECT_EQ(w->Strm->currentText(), "O'B");
    EXPECT_EQ(w->strmopis->text(), "S NAREKOVAJEM");
    EXPECT_TRUE(w->mnuvnos->isChecked());
    EXPECT_TRUE(w->Tabela->AllowUpdate());
}

TEST_F(Keys, ACentreInTheBoxNarrowsTheListAndNewRowsTakeIt)
{
    open();
    w->Strm->setCurrentText("9100");
    EXPECT_TRUE(w->Strm_Validate());
    EXPECT_EQ(w->rs->RecordCount(), 2);
    EXPECT_FALSE(w->Tabela->Columns(0).Visible());
    EXPECT_EQ(w->strmopis->text(), "UPRAVA");

    w->Novi();
    EXPECT_TRUE(type(1, "1020").isEmpty());
    EXPECT_TRUE(type(2, "0,25").isEmpty());
    w->Tabela->setRow(0); // leaving the row writes it
    QApplication::processEvents();
    EXPECT_TRUE(keys().contains("9100|1020|0.25")) << keys().join(' ').toStdString();

    // A code with a quote narrows too.
    w->Strm->setCurrentText("O'B");
    EXPECT_TRUE(w->Strm_Validate());
    EXPECT_EQ(w->rs->RecordCount(), 1);

    // Emptying the box shows all rows and the column again.
    w->Strm->setCurrentText("");
    EXPECT_TRUE(w->Strm_Validate());
    EXPECT_EQ(w->rs->RecordCount(), 5);
    EXPECT_TRUE(w->Tabela->Columns(0).Visible());

    // An unknown code keeps the focus in the box.
    prompts.clear();
    w->Strm->setCurrentText("7777");
    EXPECT_FALSE(w->Strm_Validate());
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Strm/nalog ne obstaja v šifrantu!");
    EXPECT_EQ(prompts.calls()[0].title, "Napaka");
    EXPECT_EQ(w->rs->RecordCount(), 5);
}

// The box shows the sum of the factors of the current row's centre, marked when it is not 1.
TEST_F(Keys, EachKeyShowsTheSumOfItsFactors)
{
    open();
    w->Tabela->setRow(0);
    QApplication::processEvents();
    ASSERT_EQ(w->rs->Fields("rstrm").Value().toString(), "9100");
    EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 1,0000");
    w->Tabela->setRow(2);
    QApplication::processEvents();
    ASSERT_EQ(w->rs->Fields("rstrm").Value().toString(), "9200");
    EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 0,5000 (ne izide se)");
    w->Tabela->setRow(3);
    QApplication::processEvents();
    EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 1,0000"); // the code with a quote
    // The missing half added to 9200's key: the sum is 1 when the row is written.
    w->Strm->setCurrentText("9200");
    EXPECT_TRUE(w->Strm_Validate());
    EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 0,5000 (ne izide se)");
    w->Novi();
    EXPECT_TRUE(type(1, "1010").isEmpty());
    EXPECT_TRUE(type(2, "0,5").isEmpty());
    w->Tabela->setRow(0);
    QApplication::processEvents();
    EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 1,0000");
}

TEST_F(Keys, CellChecks)
{
    open();
    const struct {
        int col;
        const char *value;
        QStringList boxes;
    } cases[] = {
        {0, "9200", {}},
        {0, "8000", {}}, // no overhead mark either way
        {0, "1010", {"Stroškovno mesto ni režijsko!"}},
        {0, "5555", {"Stroškovno mesto ne obstaja!"}},
        {1, "1020", {}},
        {1, "8000", {}},
        {1, "*1", {}},
        {1, "*3", {}},
        {1, "*4", {"Stroškovno mesto ne obstaja!"}},
        {1, "9200", {"Stroškovno mesto je režijsko!"}},
        {2, "7", {}},
        {3, "poljubno", {}},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        EXPECT_EQ(type(c.col, QString::fromUtf8(c.value)), c.boxes) << c.col << " " << c.value;
        w->Tabela->setDataChanged(false);
    }
    // An accepted overhead centre goes into the box.
    w->rs->MoveFirst();
    type(0, "9200");
    EXPECT_EQ(w->Strm->currentText(), "9200");
    EXPECT_EQ(w->strmopis->text(), "NABAVA");
    w->Tabela->setDataChanged(false);
}

TEST_F(Keys, ANewRowWithoutACentreGoesBackToTheCentreColumn)
{
    open();
    w->Novi();
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    // The box followed the list to its last row; emptied, it gives the new row no centre.
    EXPECT_FALSE(w->Strm->currentText().isEmpty());
    w->Strm->setCurrentText("");
    EXPECT_TRUE(type(1, "1010").isEmpty()); // refused without a message
    QApplication::processEvents();
    EXPECT_EQ(w->Tabela->Col(), 0);
    w->Tabela->setDataChanged(false);
    EXPECT_EQ(keys().size(), 4);
}

TEST_F(Keys, TypingRules)
{
    open();
    const struct {
        int col, typed, got;
    } cases[] = {{0, 'a', 'A'}, {1, 'a', 'a'}, {2, '.', ','}, {3, 'b', 'B'}};
    for (const auto &c : cases) {
        w->Tabela->setCol(c.col);
        int key = c.typed;
        Q_EMIT w->Tabela->KeyPress(key);
        EXPECT_EQ(key, c.got) << c.col;
    }
    // A factor typed with a comma is stored as a number.
    w->rs->MoveFirst();
    EXPECT_TRUE(type(2, "0,5").isEmpty());
    w->rs->MoveLast();
    EXPECT_TRUE(keys().contains("9100|*2|0.5") || keys().contains("9100|1010|0.5")) << keys().join(' ').toStdString();
}

TEST_F(Keys, PickerFilters)
{
    const struct {
        const char *text, *filter, *sort;
    } cases[] = {
        {"#12", "nalog >='12' ", "nalog"},  {"?SKL", "Opis >='SKL' ", "Opis"}, {"12", "nalog >='12' ", "nalog"},
        {"SKL", "Opis >='SKL' ", "Opis"},   {"", "", ""},                      {"  ", "", ""},
        {"?O'B", "Opis >='O''B' ", "Opis"}, {"#", "", ""},
    };
    for (const auto &c : cases) {
        const auto f = allocation::keysPickerFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(f.filter, QString::fromUtf8(c.filter)) << c.text;
        EXPECT_EQ(f.sort, QString::fromUtf8(c.sort)) << c.text;
    }
    EXPECT_EQ(allocation::keysCentreFilter("9100"), "RSTRM='9100' ");
    EXPECT_EQ(allocation::keysCentreFilter("O'B"), "RSTRM='O''B' ");
}

TEST_F(Keys, CellPickerListsOnlyOverheadOrOnlyProductiveCentres)
{
    open();
    w->rs->MoveFirst();
    w->Tabela->setCol(0);
    w->cellPicker(0);
    QStringList codes;
    for (w->nalogiList->MoveFirst(); !w->nalogiList->EOF(); w->nalogiList->MoveNext())
        codes << w->nalogiList->Fields("nalog").Value().toString();
    codes.sort();
    EXPECT_EQ(codes, QStringList({"9100", "9200", "O'B"}));
    dialogs::Gridt::instance().Unload();
    w->Tabela->setCol(1);
    w->cellPicker(1);
    codes.clear();
    for (w->nalogiList->MoveFirst(); !w->nalogiList->EOF(); w->nalogiList->MoveNext())
        codes << w->nalogiList->Fields("nalog").Value().toString();
    codes.sort();
    EXPECT_EQ(codes, QStringList({"1010", "1020"})); // an unmarked centre is in neither list
    dialogs::Gridt::instance().Unload();
}

TEST_F(Keys, DeleteAsksNothingAndReadOnlySwitch)
{
    open();
    w->rs->MoveFirst();
    prompts.clear();
    click("Brisanje");
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(keys().size(), 3);
    click("Citapise");
    EXPECT_FALSE(w->Tabela->AllowUpdate());
    EXPECT_FALSE(w->mnuvnos->isChecked());
    EXPECT_TRUE(w->Tabela->AllowDelete());
    click("Citapise");
    EXPECT_TRUE(w->Tabela->AllowUpdate());
}

TEST_F(Keys, ExcelExportReadBack)
{
    testsupport::TempDir out;
    core::setExportFolder(out.path());
    QStringList opened;
    office::setFileOpener([&](const QString &p) {
        opened << p;
        return true;
    });
    open();
    click("Excel");
    office::setFileOpener({});
    core::setExportFolder({});
    ASSERT_EQ(opened.size(), 1);
    const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0]);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.cells["A1"].value, QString::fromUtf8("Režiijsko STRM"));
    EXPECT_EQ(s.cells["B1"].value, "Produktivno STRM      (ali *1,*2,*3)");
    EXPECT_EQ(s.cells["C1"].value, "Faktor pokrivanja");
    EXPECT_EQ(s.cells["D1"].value, "Opis");
    // The rows in the order the grid shows them.
    EXPECT_EQ(s.cells["A2"].value, "9100");
    EXPECT_EQ(s.cells["C2"].value.toDouble(), 0.6);
    EXPECT_EQ(s.cells["B3"].value, "*2");
    EXPECT_EQ(s.cells["A4"].value, "9200");
    EXPECT_EQ(s.cells["C4"].value.toDouble(), 0.5);
    EXPECT_EQ(s.cells["A5"].value, "O'B");
    EXPECT_FALSE(s.cells.contains("A6"));
}

// Factors another program stored: a sum past the range of an amount of money is still a figure
// (the factors are numbers), one past the doubles is none, the column and the rows named instead.
TEST_F(Keys, LargeFactorsShowTheirSumOrNoFigure)
{
    const struct {
        const char *factor;
        const char *shown; // "" when no figure but the refusal is shown
    } cases[] = {
        {"900000000000000", "Vsota faktorjev: 1800000000000000,0000 (ne izide se)"},
        {"1e308", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.factor);
        firm.sql("TOLSIF.MDB", QStringLiteral("UPDATE Delitev SET Faktor = %1 WHERE rstrm = '9100'")
                                   .arg(QLatin1String(c.factor)));
        open();
        w->Tabela->setRow(0);
        QApplication::processEvents();
        ASSERT_EQ(w->rs->Fields("rstrm").Value().toString(), "9100");
        const QString shown = w->vsotaFaktorjev->text();
        if (*c.shown) {
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        } else {
            EXPECT_FALSE(shown.startsWith("Vsota faktorjev: ")) << shown.toStdString();
            EXPECT_TRUE(shown.contains("Vsota stolpca") && shown.contains("je prevelika")) << shown.toStdString();
        }
        // Another centre's key still shows its sum.
        w->Tabela->setRow(2);
        QApplication::processEvents();
        EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 0,5000 (ne izide se)");
    }
}

TEST_F(Keys, ScreenshotOnTheDemoFirm)
{
    codelisttest::DemoFirm demo;
    open();
    EXPECT_GT(w->rs->RecordCount(), 5);
    w->rs->MoveFirst();
    QApplication::processEvents();
    EXPECT_EQ(w->vsotaFaktorjev->text(), "Vsota faktorjev: 1,0000");
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/allocation-sifdelitev.png"));
}

} // namespace

namespace {

TEST_F(Keys, DrivenByObjectNames)
{
    open();
    QApplication::setActiveWindow(w.get());
    auto *strm = w->findChild<QComboBox *>("Strm");
    auto *opis = w->findChild<QLabel *>("strmopis");
    auto *frame = w->findChild<QGroupBox *>("Frame1");
    auto *tabela = w->findChild<grid::DataGrid *>("Tabela");
    ASSERT_TRUE(strm && opis && frame && tabela);
    EXPECT_EQ(frame->title(), QString::fromUtf8("Režijsko stroškovno mesto"));
    EXPECT_TRUE(w->findChild<QAction *>("mnuvnos"));
    EXPECT_TRUE(w->findChild<QAction *>("mnustorno") && !w->findChild<QAction *>("mnustorno")->isVisible());

    // The box takes twelve characters, in capitals, unless text is selected.
    strm->setFocus();
    QApplication::processEvents();
    strm->lineEdit()->clear();
    QTest::keyClicks(strm, "abcdefghijklmn");
    EXPECT_EQ(strm->currentText(), "ABCDEFGHIJKL");
    strm->lineEdit()->selectAll();
    QTest::keyClicks(strm, "9200");
    EXPECT_EQ(strm->currentText(), "9200");

    // Leaving the box narrows the list to the centre.
    prompts.clear();
    tabela->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(opis->text(), "NABAVA");
    EXPECT_EQ(w->rs->RecordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), tabela);

    // Insert in the grid starts a new row at the end.
    QTest::keyClick(tabela, Qt::Key_Insert);
    EXPECT_EQ(tabela->AddNewMode(), grid::dbgAddNewCurrent);
    tabela->setDataChanged(false);
}

} // namespace

namespace {

// Down pressed while a centre is typed into a cell opens the look-up of centres instead of
// leaving the row (the row, and what is typed, stay as they are).
TEST_F(Keys, DownInAnEditedCentreCellOpensTheLookup)
{
    open();
    QApplication::setActiveWindow(w.get());
    w->rs->MoveFirst();
    w->Tabela->setFocus();
    w->Tabela->setCol(1);
    QApplication::processEvents();
    const long row = w->rs->AbsolutePosition();
    for (const char c : std::string("10"))
        QTest::keyClick(QApplication::focusWidget(), c);
    ASSERT_TRUE(w->Tabela->EditActive());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    auto &lookup = dialogs::Gridt::instance();
    EXPECT_TRUE(lookup.isVisible());
    EXPECT_EQ(lookup.rs, w->nalogiList);
    EXPECT_EQ(w->rs->AbsolutePosition(), row);
    lookup.Unload();
    QApplication::processEvents();
    w->Tabela->setDataChanged(false);
}

// A centre refused when its cell is left by Tab or by a click on the next cell: one message for
// each attempt, and the cursor, the highlight and the typing all stay on the refused cell.
TEST_F(Keys, ARefusedCentreKeepsTheCursorTheHighlightAndTheTyping)
{
    open();
    QApplication::setActiveWindow(w.get());
    w->rs->MoveFirst();
    w->Tabela->setFocus();
    w->Tabela->setCol(1);
    QApplication::processEvents();
    for (const char c : std::string("5555"))
        QTest::keyClick(QApplication::focusWidget(), c); // the first key opens the cell, the rest go into it
    for (const char *how : {"Tab", "click"}) {
        SCOPED_TRACE(how);
        prompts.clear();
        if (std::string(how) == "Tab") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else {
            const QRect next = w->Tabela->visualRect(w->Tabela->model()->index(0, 2));
            QTest::mouseClick(w->Tabela->viewport(), Qt::LeftButton, {}, next.center());
        }
        QApplication::processEvents();
        EXPECT_EQ(prompts.texts(), QStringList{"Stroškovno mesto ne obstaja!"});
        EXPECT_EQ(w->Tabela->Col(), 1);
        EXPECT_EQ(w->Tabela->selectionModel()->selectedIndexes(), QModelIndexList{w->Tabela->currentIndex()});
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->selectedText(), "5555");
    }
    prompts.clear();
    QTest::keyClicks(QApplication::focusWidget(), "1020");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(w->Tabela->Col(), 2);
    EXPECT_EQ(w->rs->Fields("PSTRM").Value().toString(), "1020");
    w->Tabela->setDataChanged(false);
}

TEST_F(Keys, TheBoxPickerStartsAtTheTypedCodeAndFillsTheBox)
{
    open();
    w->Strm->setCurrentText("92");
    w->Strm_DropDown();
    QApplication::processEvents();
    auto &p = dialogs::GridR::instance();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(w->nalogiList->Fields("nalog").Value().toString(), "9200");
    EXPECT_EQ(w->Strm->currentText(), "9200");
    EXPECT_EQ(w->strmopis->text(), "NABAVA");
    p.Unload();
}

} // namespace

namespace {

TEST_F(Keys, AnEmptyTableOpensUnsortedAndTheSwitchDoesNothing)
{
    firm.sql("TOLSIF.MDB", "DELETE FROM Delitev");
    open();
    EXPECT_TRUE(w->rs->Sort().isEmpty());
    click("Citapise");
    EXPECT_TRUE(w->Tabela->AllowUpdate());
    EXPECT_TRUE(w->mnuvnos->isChecked());
}

} // namespace

namespace {

TEST_F(Keys, SortFilterAndPrintHandOvers)
{
    open();
    // Sorting by the current column.
    w->Tabela->setCol(3);
    w->Sortiraj();
    EXPECT_EQ(w->rs->Sort(), "opis");
    // The filter dialog gets the columns, the base query and the sort.
    w->rs->MoveFirst();
    w->Filtrira();
    auto &f = dialogs::ADORfilt::instance();
    EXPECT_EQ(f.ImePolja->count(), 4);
    EXPECT_EQ(f.Label1->text(), "Select * from delitev WHERE ");
    EXPECT_EQ(f.ast, 6);
    EXPECT_EQ(f.SortFilter->text(), "opis");
    f.Unload();
    // The print title carries the filter in force.
    w->Strm->setCurrentText("9100");
    ASSERT_TRUE(w->Strm_Validate());
    click("Tiskanje");
    dialogs::frmTISK *t = dialogs::frmTISK::instance();
    EXPECT_EQ(t->Naslov->toPlainText(), QString::fromUtf8("Delitev pokritja režijskih stroškov   RSTRM='9100'"));
    t->close();
}

} // namespace

// A user limited to some cost centres (a condition on NALOGI) lists, picks and types only the keys
// between those centres: a key that names another centre at either end is not read, and a typed
// other centre is refused by name.
TEST_F(Keys, AUserLimitedToSomeCostCentresListsPicksAndTypesOnlyThose)
{
    core::user().costCondition = QStringLiteral("nalog like '91%' or nalog like '101%'");
    struct Restore {
        ~Restore() { core::user().costCondition.clear(); }
    } restore;
    open();
    QStringList rows;
    for (w->rs->MoveFirst(); !w->rs->EOF(); w->rs->MoveNext())
        rows << w->rs->Fields("rstrm").Value().toString() + '|' + w->rs->Fields("PSTRM").Value().toString();
    rows.sort();
    EXPECT_EQ(rows, QStringList({"9100|*2", "9100|1010"}));

    auto picked = [&](int col) {
        w->rs->MoveFirst();
        w->Tabela->setCol(col);
        w->cellPicker(col);
        QStringList codes;
        for (w->nalogiList->MoveFirst(); !w->nalogiList->EOF(); w->nalogiList->MoveNext())
            codes << w->nalogiList->Fields("nalog").Value().toString();
        dialogs::Gridt::instance().Unload();
        return codes;
    };
    EXPECT_EQ(picked(0), QStringList({"9100"}));
    EXPECT_EQ(picked(1), QStringList({"1010"}));

    const struct {
        int col;
        const char *value;
        QStringList boxes;
    } cases[] = {
        {0, "9100", {}},
        {0, "9200", {core::costCentreRefusal(QStringLiteral("9200"))}},
        {1, "1010", {}},
        {1, "*1", {}},
        {1, "1020", {core::costCentreRefusal(QStringLiteral("1020"))}},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        EXPECT_EQ(type(c.col, QString::fromUtf8(c.value)), c.boxes) << c.col << " " << c.value;
        w->Tabela->setDataChanged(false);
    }
    // The box of one overhead centre refuses another's too.
    prompts.clear();
    w->Strm->setCurrentText(QStringLiteral("9200"));
    EXPECT_FALSE(w->Strm_Validate());
    EXPECT_EQ(prompts.texts(), QStringList({core::costCentreRefusal(QStringLiteral("9200"))}));
}
