// Stock by warehouse: the list query, the warehouse choice and its check, the stock box, the
// type-ahead search, the delete, the totals and the shared connection.
#include "codelists/frmskzal.h"
#include "codelists/register.h"
#include "codelists/sifzaloge.h"
#include "codelists/stocklist.h"
#include "codelistsfixture.h"

#include "codelists/dropdowncombo.h"
#include "core/globals.h"
#include "core/stockconnection.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

#include "dialogs/targets.h"
#include "shell/windowregistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace {

using codelisttest::Firm;

// Compares the built texts alone; no window or database is opened. The single space, the doubled
// spaces and the letter case inside the expected strings count, since they are compared literally.
TEST(StockList, QueryDeleteAndSearchTexts)
{
    // A blank code adds no warehouse condition, so only the join on Ident remains and the rows of
    // all warehouses are listed.
    EXPECT_EQ(codelists::stockListQuery(" "),
              "SELECT Sklad.*, katalog.Ident AS katid, katalog.Klas AS Klas,  katalog.Koda AS katkoda, "
              "katalog.Naziv AS naziv From Sklad, Katalog WHERE Sklad.Ident = katalog.Ident");
    // The quote in the code is doubled for SQL: O'1 becomes 'O''1'. Left single, it would end the
    // literal early.
    EXPECT_TRUE(codelists::stockListQuery("O'1").endsWith(
        "WHERE sklad.skl='O''1'  and Sklad.Ident = katalog.Ident"));
    // The last argument selects the wording: false gives the "delete * from" form that Access
    // accepts, true the plain DELETE FROM.
    EXPECT_EQ(codelists::stockDeleteStatement("01", "D'1", false),
              "delete * from sklad where skl='01' and  ident='D''1' ");
    EXPECT_TRUE(codelists::stockDeleteStatement("01", "X", true).startsWith("DELETE FROM SKLAD"));
    // The typed text becomes a prefix pattern: o' is escaped to o'' and followed by %, so it
    // matches names that begin with o'.
    EXPECT_EQ(codelists::stockTypeAheadCriterion("NAZIV", "o'"), "NAZIV like 'o''%'");
}

// Seeds the stock database, then lets each test open the window itself, so a test can change rows,
// settings or the user first. The helpers drive the window through its own handlers and read
// results back from the grid and the recordset.
struct Zaloge : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::sifzaloge> w;
    void SetUp() override
    {
        // The expected lists and totals below rest on these rows: A2 has quantity zero, A3 a
        // negative one, A4 a Null Vpcena, and A5 lies in a warehouse whose code contains a quote.
        firm.sql("GAX.MDB", "INSERT INTO sifsklad (Skl, Opis) VALUES ('01','Material'), ('02','Blago'), ('O''1','Narekovaj');"
                            "INSERT INTO katalog (Ident, Klas, Koda, Naziv) VALUES ('A1','MAT','k1','Vijak M8'),"
                            " ('A2','MAT','k2','Matica M8'), ('A3','BLA','k3','Vrtalnik'), ('A4','BLA','k4','Vijačnik'),"
                            " ('A5','BLA','k5','Žaga');"
                            "INSERT INTO Sklad (skl, ident, kolicina, Cena, Vpcena, Mpcena) VALUES"
                            " ('01','A1',2,10,12,15), ('01','A2',0,10,12,15), ('02','A3',-1,10,12,15),"
                            " ('02','A4',3,20,NULL,30), ('O''1','A5',1,5,6,7);");
    }
    // The totals window is not owned by the fixture, so one left by a test is deleted here. Asking
    // isOpen first also covers the tests that have already deleted it.
    void TearDown() override
    {
        if (codelists::FRmskzal::isOpen())
            delete &codelists::FRmskzal::instance();
        // Tests that never call open leave this pointer null.
        if (w)
            w->close();
        w.reset();
    }
    void open()
    {
        w.reset(new codelists::sifzaloge);
        // The unique_ptr owns the window. If closing deleted it too, the reset in TearDown would
        // free it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // Widgets take keyboard focus only in an active window, and the focus tests depend on
        // that.
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    // Reads the ident column of the grid, with rows counted from 1, so the result shows both which
    // rows are listed and in what order.
    QStringList idents()
    {
        QStringList out;
        for (long i = 1; i <= w->rs->RecordCount(); ++i)
            out << w->Tabela->Columns(1).textAt(i);
        return out;
    }
    // Follows the order of leaving the box: validation first, then the lost-focus step. A failed
    // ASSERT returns only from this helper; the calling test goes on with the list as it was.
    void chooseWarehouse(const QString &code)
    {
        w->Skl->setEditText(code);
        ASSERT_TRUE(w->Skl_Validate());
        w->Skl_LostFocus();
    }
    QString naziv() { return w->rs->Fields("naziv").Value().toString(); }
    // Emits the grid's signal directly, so no focus is needed. The column is set first because it
    // decides which field the letters search.
    void key(int col, QChar c)
    {
        w->Tabela->setCol(col);
        int k = c.unicode();
        Q_EMIT w->Tabela->KeyPress(k);
    }
};

TEST_F(Zaloge, OpensReadOnlyWithItsBarMenuAndColumns)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Zaloge");
    // The open window counts as one holder of the shared stock connection; the count is back to 0
    // after the close at the end.
    EXPECT_EQ(core::stockConnectionHolds(), 1);
    ASSERT_EQ(w->Tabela->columnCountOf(), 7);
    EXPECT_EQ(w->Tabela->Columns(2).Caption(), "Naziv");
    EXPECT_EQ(w->Tabela->Columns(3).NumberFormat(), "###0.###");
    EXPECT_EQ(w->Tabela->Columns(6).NumberFormat(), "##,##0.00");
    EXPECT_FALSE(w->Tabela->AllowUpdate());
    EXPECT_FALSE(w->Tabela->AllowAddNew());
    EXPECT_EQ(w->Gumbi->buttonByDescription("Citapise"), nullptr);
    ASSERT_NE(w->Gumbi->buttonByDescription("SESTEJ"), nullptr);
    EXPECT_EQ(w->Gumbi->buttonByDescription("Novi")->ToolTipText(), "Novi dokunet");
    // Two different cases: this entry must not exist in the menu at all, while mnuvnos exists, is
    // hidden, and stands directly after mnupromet.
    EXPECT_EQ(w->mnu->findChild<QAction *>("mnustorno"), nullptr);
    EXPECT_FALSE(w->mnuvnos->isVisible());
    EXPECT_EQ(w->mnu->actions().indexOf(w->mnupromet) + 1, w->mnu->actions().indexOf(w->mnuvnos));
    EXPECT_EQ(idents().size(), 5);
    EXPECT_EQ(w->Adoc1->Caption(), "Zapis: 1");
    w->close();
    // The hold ends with the close, not with the destructor: the window object still exists here.
    EXPECT_EQ(core::stockConnectionHolds(), 0);
}

TEST_F(Zaloge, WarehouseChoiceCheckAndStockBox)
{
    open();
    chooseWarehouse("02");
    EXPECT_EQ(w->sklnaz->text(), "Blago");
    EXPECT_EQ(idents(), QStringList({"A3", "A4"}));

    // An unknown code keeps the focus; a code with a quote lists its rows.
    w->Skl->setEditText("99");
    EXPECT_FALSE(w->Skl_Validate());
    chooseWarehouse("O'1");
    EXPECT_EQ(w->sklnaz->text(), "Narekovaj");
    EXPECT_EQ(idents(), QStringList({"A5"}));

    // The box keeps rows with a quantity other than zero, also after a warehouse change.
    chooseWarehouse("");
    w->Chkzal->click();
    // With no warehouse chosen only A2, with quantity 0, drops out. A3 stays with -1, because the
    // box tests for nonzero, not for positive.
    EXPECT_EQ(idents(), QStringList({"A1", "A3", "A4", "A5"}));
    chooseWarehouse("01");
    EXPECT_EQ(idents(), QStringList({"A1"}));
    w->Chkzal->click();
    EXPECT_EQ(idents(), QStringList({"A1", "A2"}));
    // The refused code 99 was turned down without a message box too.
    EXPECT_TRUE(prompts.calls().empty());
}

// Moves the real focus instead of calling the handlers, so it also covers their connection to the
// focus events.
TEST_F(Zaloge, UnknownWarehouseHoldsTheFocus)
{
    open();
    w->Skl->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->Skl->hasFocus());
    w->Skl->setEditText("99");
    w->Tabela->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(w->Skl->hasFocus());
    // The refused code did not reload the list: all five rows are still there.
    EXPECT_EQ(idents().size(), 5);
    w->Skl->setEditText("01");
    w->Tabela->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w->sklnaz->text(), "Material");
    EXPECT_EQ(idents(), QStringList({"A1", "A2"}));
}

TEST_F(Zaloge, PickerListsWarehousesFromTheTypedCode)
{
    open();
    w->Skl->setEditText("02");
    w->Skl->showPopup();
    auto &p = dialogs::GridR::instance();
    EXPECT_TRUE(w->pickerOpen);
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.rs->Fields("Skl").Value().toString(), "02");
    // The name is filled in as the picker opens, before any row has been chosen in it.
    EXPECT_EQ(w->sklnaz->text(), "Blago");
    p.Unload();
}

TEST_F(Zaloge, TypeAheadFindsInTheFirstThreeColumnsOnly)
{
    open();
    // Starts on the last row, so finding the first one shows that the search is not limited to the
    // rows after the current one.
    w->rs->MoveLast();
    key(2, 'v');
    EXPECT_EQ(naziv(), "Vijak M8");
    // Letters add up: "v" stopped at Vijak M8, "vr" goes on to Vrtalnik.
    key(2, 'r');
    EXPECT_EQ(naziv(), "Vrtalnik");
    // After a pause the letters start a new search.
    w->typeAheadTime -= 2;
    // Moving the stored time back replaces a real wait. Without the pause the text would be "vrm",
    // which no name begins with, and the row would stay on Vrtalnik.
    key(2, 'm');
    EXPECT_EQ(naziv(), "Matica M8");
    // Nothing found: the row stays.
    key(2, 'q');
    EXPECT_EQ(naziv(), "Matica M8");
    // A control key starts over; the quantity column does not search.
    key(2, QChar(8));
    // The backspace leaves a single space as the search text, not an empty string.
    EXPECT_EQ(w->typeAheadText, " ");
    key(3, 'v');
    EXPECT_EQ(naziv(), "Matica M8");
    key(1, 'a');
    key(1, '4');
    EXPECT_EQ(w->rs->Fields("ident").Value().toString(), "A4");
}

// "Brisanje" deletes a row of the sales and stock program: it asks first ("Ne" keeps the row),
// and once deleted the row leaves the list and the totals as it left the database.
TEST_F(Zaloge, DeleteAsksAndTheListAndTotalsFollowTheDatabase)
{
    open();
    w->rs->MoveFirst();
    // Answers are queued before the click, because the question is asked and answered while the
    // click is being handled.
    prompts.answer(ui::vbNo);
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains("A1") && prompts.last().text.contains("Vijak M8") &&
                prompts.last().text.contains("01") && prompts.last().text.contains("izbrisana"))
        << prompts.last().text.toStdString();
    // The low four bits of a message box style hold the button set; the mask drops the icon and
    // default-button flags.
    EXPECT_EQ(prompts.last().style & 0xF, ui::vbYesNo);
    EXPECT_EQ(firm.column("GAX.MDB", "SELECT count(*) FROM Sklad").value(0), "5");

    prompts.answer(ui::vbYes);
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje"));
    EXPECT_EQ(firm.column("GAX.MDB", "SELECT ident FROM Sklad ORDER BY ident"), QStringList({"A2", "A3", "A4", "A5"}));
    EXPECT_EQ(idents(), QStringList({"A2", "A3", "A4", "A5"}));
    // After a delete the following row becomes current, here A2 after A1.
    EXPECT_EQ(w->rs->Fields("ident").Value().toString(), "A2");
    // The totals count what the database holds: A4 (3 x 20) and A5 (1 x 5).
    w->Sestej();
    auto &t = codelists::FRmskzal::instance();
    t.Form_Activate();
    // This counts articles in stock, not pieces: A4 and A5 make 2, although their quantities add
    // up to 4.
    EXPECT_EQ(t.kosov->text(), "2,00");
    EXPECT_EQ(t.nvrednost->text(), "65,00");
    delete &t;
    // The last row: the row before it becomes current.
    w->rs->MoveLast();
    prompts.answer(ui::vbYes);
    // The last row is A5 in warehouse O'1, so this delete also runs with a quote in the warehouse
    // code.
    w->DeleteStockRow();
    EXPECT_EQ(w->rs->Fields("ident").Value().toString(), "A4");
    EXPECT_EQ(idents(), QStringList({"A2", "A3", "A4"}));
    EXPECT_EQ(firm.column("GAX.MDB", "SELECT count(*) FROM Sklad").value(0), "3");
}

TEST_F(Zaloge, ARefusedDeleteIsReported)
{
    // The trigger makes the database itself refuse the delete, after the user has already said
    // yes.
    firm.sql("GAX.MDB", "CREATE TRIGGER keep BEFORE DELETE ON Sklad BEGIN SELECT RAISE(ABORT,'zaklenjeno'); END;");
    open();
    prompts.answer(ui::vbYes);
    // The second answer is for the box that reports the failure.
    prompts.answer(ui::vbOK);
    w->DeleteStockRow();
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(prompts.calls()[1].text.startsWith("Zaloge ni mogoče brisati: "));
    EXPECT_TRUE(w->Tabela->isEnabled());
    EXPECT_EQ(firm.column("GAX.MDB", "SELECT count(*) FROM Sklad").value(0), "5");
    EXPECT_EQ(idents().size(), 5);
}

TEST_F(Zaloge, TotalsCountRowsInStockAndNullPricesAsZero)
{
    open();
    w->Gumbi->click(*w->Gumbi->buttonByDescription("SESTEJ"));
    auto &t = codelists::FRmskzal::instance();
    t.Form_Activate();
    EXPECT_EQ(t.SKl->text(), "Vsa skladišča");
    // Rows with a quantity above zero are counted: A1, A4 and A5. The quantities themselves would
    // add up to 6.
    EXPECT_EQ(t.kosov->text(), "3,00");
    EXPECT_EQ(t.nvrednost->text(), "85,00");  // 2x10 + 3x20 + 1x5
    // 2x12 + 1x6 = 30; A4 has quantity 3 but no Vpcena and adds nothing.
    EXPECT_EQ(t.Vpvrednost->text(), "30,00"); // the Null price counts as 0
    EXPECT_EQ(t.Mpvrednost->text(), "127,00");
    // Bold type marks finished totals; the tests of stopped and failed totals check that it is
    // missing.
    EXPECT_TRUE(t.kosov->font().bold());
    // Once per opening.
    t.Form_Activate();
    // A second activation must not add the rows again, which would give 6,00.
    EXPECT_EQ(t.kosov->text(), "3,00");
    delete &t;

    // One warehouse: quantities 2, 0 and -1 at the price 10 give one article worth 20.
    firm.sql("GAX.MDB", "UPDATE Sklad SET skl='01', kolicina=-1 WHERE ident='A3';");
    chooseWarehouse("01");
    w->Sestej();
    auto &u = codelists::FRmskzal::instance();
    u.Form_Activate();
    EXPECT_EQ(u.SKl->text(), "01 Material");
    EXPECT_EQ(u.kosov->text(), "1,00");
    // Only 2x10 counts. Had the row with -1 been included, the value would be 10,00.
    EXPECT_EQ(u.nvrednost->text(), "20,00");
}

// Stock values stored by another program, each within an amount of money while their sum is
// not: the totals name the value and the rows in a plain box instead of showing a figure.
TEST_F(Zaloge, TotalsThatNoAmountHoldsAreNamedNotShown)
{
    // Each of the two rows is worth 500000000000000, and together they come to 1000000000000000.
    // Each value passes alone; only adding them fails.
    firm.sql("GAX.MDB", "UPDATE Sklad SET kolicina=1, Cena=500000000000000 WHERE ident IN ('A1','A4');");
    open();
    prompts.answer(ui::vbOK);
    w->Sestej();
    auto &t = codelists::FRmskzal::instance();
    t.Form_Activate();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.calls()[0].title, "Napaka");
    EXPECT_TRUE(prompts.calls()[0].text.contains("Nabavna vrednost")) << prompts.calls()[0].text.toStdString();
    EXPECT_TRUE(prompts.calls()[0].text.contains("01/A1")) << prompts.calls()[0].text.toStdString();
    EXPECT_FALSE(t.kosov->font().bold());
    EXPECT_TRUE(t.nvrednost->text().isEmpty()) << t.nvrednost->text().toStdString();
}

// Closed while the totals grow, the window goes at once and the totals stop, not bold.
TEST_F(Zaloge, ClosingTheTotalsWhileTheyGrowStopsThem)
{
    open();
    w->Gumbi->click(*w->Gumbi->buttonByDescription("SESTEJ"));
    // The QPointer turns null when the window is destroyed, so the checks below can tell a closed
    // window from a deleted one.
    QPointer<codelists::FRmskzal> t = &codelists::FRmskzal::instance();
    t->show();
    // The queued close waits until events are processed. The activation sent below starts the
    // totals, and the close arrives while they are running.
    QMetaObject::invokeMethod(t, "close", Qt::QueuedConnection);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(t, &activate);
    // The window must outlive the running totals, so its deletion may come only after the
    // activation has returned; the wait at the end sees it happen.
    ASSERT_FALSE(t.isNull());
    EXPECT_FALSE(t->isVisible());
    EXPECT_FALSE(t->kosov->font().bold()) << "the totals went on after the close";
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.isNull(); }, 5000));
}

TEST_F(Zaloge, AnEmptyListIgnoresTheListCommands)
{
    firm.sql("GAX.MDB", "DELETE FROM Sklad;");
    open();
    // A filter dialog left loaded by an earlier test would spoil the checks below.
    if (dialogs::ADORfilt::isLoaded())
        dialogs::ADORfilt::instance().Unload();
    w->Tabela->setCol(1);
    w->Filtrira();
    w->Najdi();
    w->Tiskaj();
    w->Sortiraj(1);
    w->DeleteStockRow();
    EXPECT_FALSE(dialogs::ADORfilt::isLoaded() && dialogs::ADORfilt::instance().isVisible());
    EXPECT_FALSE(dialogs::ADOFind::isLoaded() && dialogs::ADOFind::instance().isVisible());
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
    EXPECT_TRUE(w->rs->Sort().isEmpty());
    w->Sestej();
    auto &t = codelists::FRmskzal::instance();
    t.Form_Activate();
    // With no rows the figure stays blank instead of showing 0,00.
    EXPECT_TRUE(t.kosov->text().isEmpty());
}

TEST_F(Zaloge, HandOversToFilterFindAndPrint)
{
    open();
    w->rs->MoveFirst();
    w->Tabela->setCol(2);
    w->Filtrira();
    auto &f = dialogs::ADORfilt::instance();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.ast, 13);
    EXPECT_EQ(f.Label1->text(), w->listQuery + " WHERE ");
    EXPECT_EQ(f.ImePolja->currentText(), "NAZIV");
    // The dialog starts with the field and the value of the current cell, first row and column 2.
    EXPECT_EQ(f.Isci->currentText(), "Vijak M8");
    EXPECT_EQ(f.SortFilter->text(), "SKl");
    // The dialogs find the grid and recordset to work on through these shared targets, so each
    // command must set them before its dialog is used.
    EXPECT_EQ(dialogs::targets().filterGrid, w->Tabela);
    f.Unload();

    w->Najdi();
    EXPECT_TRUE(dialogs::ADOFind::instance().isVisible());
    EXPECT_EQ(dialogs::targets().findGrid, w->Tabela);
    EXPECT_EQ(dialogs::targets().findRecordset, w->rs);
    dialogs::ADOFind::instance().Unload();

    w->rs->setFilter("kolicina>1");
    w->Tiskaj();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    // The active filter is appended to the title, so the printout says which rows it covers.
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov(), "Zaloge   kolicina>1");
    dialogs::frmTISK::instance()->close();
    // Carries out pending deferred deletions now, so that a dialog that deletes itself on closing
    // does not reach into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Zaloge, ClosingLeavesTheConnectionToOtherHolders)
{
    // Taken before the window opens, so the connection has another holder when the window lets go
    // of its own.
    core::StockConnectionHold other;
    open();
    EXPECT_EQ(core::stockConnectionHolds(), 2);
    // Closed while a warehouse is being typed: nothing is reloaded on the way out.
    w->Skl->setFocus();
    QApplication::processEvents();
    w->Skl->setEditText("99");
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(core::stockConnectionHolds(), 1);
    // The global connection must still be the same object and open (State 1), not closed or
    // replaced by the window.
    EXPECT_EQ(core::connections().cnGax, other.connection());
    EXPECT_EQ(other.connection()->State(), 1);
}

TEST_F(Zaloge, AMissingStockDatabaseFailsTheLoad)
{
    core::settings().gaxConnStr = codelisttest::jet(firm.file("none/GAX.MDB"));
    EXPECT_THROW(codelists::sifzaloge{}, vb::Error);
    // A constructor that throws never gets its destructor run, so the hold must be released on the
    // failure path itself.
    EXPECT_EQ(core::stockConnectionHolds(), 0);
}

TEST_F(Zaloge, ScreenshotOnTheDemoFirm)
{
    codelisttest::DemoFirm demo;
    open();
    // Checks only that there are enough rows and that the pictures are saved; their content is not
    // compared.
    EXPECT_GT(w->rs->RecordCount(), 10);
    chooseWarehouse("02");
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/codelists-sifzaloge.png"));
    w->Sestej();
    auto &t = codelists::FRmskzal::instance();
    t.Form_Activate();
    EXPECT_TRUE(t.grab().save(testsupport::buildDir() + "/codelists-frmskzal.png"));
}

} // namespace

namespace {
// The stock of the warehouses is the company's, no cost centre's: a user limited to some cost
// centres is refused "Stanje zalog" in words, as the stock lists are, and the window is not
// opened; the director opens it.
TEST_F(Zaloge, ALimitedUserIsRefusedTheStockInWords)
{
    codelists::registerWindows();
    auto &registry = shell::WindowRegistry::instance();
    // Any condition here marks the user as limited to some cost centres; clearing it below lifts
    // the limit.
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    prompts.answer(ui::vbOK);
    EXPECT_EQ(registry.show(QStringLiteral("sifzaloge")), nullptr);
    ASSERT_EQ(prompts.calls().size(), 1u);
    const QString said = prompts.calls().front().text;
    EXPECT_TRUE(said.contains(QString::fromUtf8("ne pripadajo stroškovnim mestom"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8("Stanje zalog lahko pregleda uporabnik brez omejitve stroškovnih mest")))
        << said.toStdString();
    EXPECT_EQ(registry.openWindow(QStringLiteral("sifzaloge")), nullptr);

    core::user().costCondition.clear();
    prompts.clear();
    // This local window hides the fixture's member of the same name, so TearDown does not see it
    // and the test closes it itself.
    QWidget *w = registry.show(QStringLiteral("sifzaloge"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
    w->close();
    QApplication::processEvents();
}
} // namespace
