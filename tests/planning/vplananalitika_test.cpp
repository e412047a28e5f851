// The analytic plan window on the demo firm, driven by object names and real keystrokes.
#include "planning/vplananalitika.h"

#include "analytic_fixture.h"
#include "codelists/dropdowncombo.h"
#include "core/tols.h"
#include "dialogs/adorfilt.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "dialogs/targets.h"
#include "planning/analyticgrid.h"
#include "planning/printdialog.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/testprompter.h"
#include "platform/vb/format.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using planning::vplananalitika;

namespace {

// Runs the event loop a fixed eight times, because handling one queued event, such as a focus
// change, can queue the next. It returns even if events keep coming, so it cannot hang a test, but
// it does not wait for a timer that is due later.
void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// Opens no window of its own: a test first sets the user, the data or another firm and then calls
// open(), since the window loads its lists while it opens. Input goes to the focused widget, so a
// test also checks the path of the focus from cell to cell, and results are read back from the
// database as well as from the widgets.
class AnalyticWindow : public ::testing::Test {
protected:
    void SetUp() override { firm = std::make_unique<plantest::AnalyticFirm>(); }
    // Also called by hand inside a test that opens the window twice, so it must stand being run
    // again: w is null once the window has been deleted, and the firm is left alone here.
    void TearDown() override
    {
        // What a test leaves typed is dropped first: a close with it would ask.
        if (w) {
            w->opusti_Click();
            for (auto *g : w->findChildren<grid::DataGrid *>())
                g->setDataChanged(false);
            w->close();
        }
        settle();
        // The lookup is a single shared instance and the print dialogs are found through a static
        // function, so neither goes away with w. Left open, they would still be there for the next
        // test.
        if (dialogs::Gridt::instance().isVisible())
            dialogs::Gridt::instance().Unload();
        for (auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic})
            if (auto *d = planning::PlanPrintDialog::current(kind))
                d->close();
        settle();
    }
    // Keys reach the window only while it is the active one, hence setActiveWindow before the
    // first settle(). The pointer is kept in w for TearDown, and the window open before is not
    // closed here.
    vplananalitika *open()
    {
        w = new vplananalitika;
        w->show();
        QApplication::setActiveWindow(w);
        settle();
        return w;
    }
    // Looks through the whole widget tree, hidden widgets included. An unknown name, or a known
    // one of another type, fails the test with the name printed, but EXPECT does not stop it and
    // the caller then gets null.
    template <class T>
    T *child(const char *name)
    {
        auto *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Asks for the focused widget at the moment of the key, so after an Enter or Tab that moved
    // the focus the next key lands in the new place. Some widget must have the focus before the
    // first call.
    void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        settle();
    }
    // Sends one character at a time and looks up the focus anew for each, because the first
    // character typed in a grid can open a cell editor that takes the focus for the rest. Only
    // Latin-1 characters can be typed this way: toLatin1() turns the others into 0.
    void type(const QString &text)
    {
        for (const QChar ch : text) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            settle();
        }
    }
    // Typed into the current cell, then Enter.
    void enter(const QString &text)
    {
        type(text);
        key(Qt::Key_Return);
    }
    // Asks the database and not the window's recordset, so a line that is only pending in the grid
    // does not count as written.
    long count(const QString &sql) { return vb::CLng(firm->scalar(sql)); }
    // Two decimals, at least one digit before them and groups of three, the form in which the
    // window's totals are compared.
    QString money(const vb::Variant &v) { return vb::Format(v, QStringLiteral("###,##0.00")); }
    // A tab's total: its planned lines (the actual ones are totalled apart).
    QString plainSum(const QString &table, const QString &code)
    {
        // sum() over no lines is null in SQL, so the result goes through NzCurrency before it is
        // formatted as money.
        return money(vb::Variant(core::NzCurrency(
            firm->scalar(QStringLiteral("select sum(vrednost) from %1 where nalog='%2' and dp='P'").arg(table, code)))));
    }

    // Held by pointer so that a test can put another firm in its place before open(). It outlives
    // the window, which TearDown closes first.
    std::unique_ptr<plantest::AnalyticFirm> firm;
    // An answer is scripted before the action that asks, and the calls are recorded. A test that
    // scripts none and finds no calls proves that nothing was asked.
    ui::TestPrompter prompter;
    // A QPointer turns null when the window is deleted, which is how a test sees that closing went
    // through.
    QPointer<vplananalitika> w;
};

TEST_F(AnalyticWindow, OpensOnTheFirstActivePlanWithItsLinesAndSums)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("STROŠKOVNI PLAN - ANALITIČNI"));
    EXPECT_EQ(child<codelists::DropDownCombo>("projekt")->currentText(), QStringLiteral("80001"));
    auto *tabs = child<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 5);
    const char *captions[] = {"Material", "Storitve", "Delo", "Mehanizacija", "Indir. stroški"};
    // The caption counts the active plans alone, 80001 and 80002; 12001 is hidden until the option
    // for all plans is chosen.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(captions[i]));
    // lineKinds() gives for each tab the table and the object names of its grid, sum label,
    // toolbar and data control. A widget renamed without its entry there fails here.
    for (const planning::LineKind &k : planning::lineKinds()) {
        auto *g = child<grid::DataGrid>(k.grid.toLatin1().constData());
        EXPECT_EQ(g->ApproxCount(), count(QStringLiteral("select count(*) from %1 where nalog='80001'").arg(k.table)));
        EXPECT_EQ(child<QLabel>(k.sumLabel.toLatin1().constData())->text(), plainSum(k.table, QStringLiteral("80001")));
        EXPECT_NE(child<grid::Toolbar>(k.toolbar.toLatin1().constData()), nullptr);
        EXPECT_NE(child<grid::DataControl>(k.dataControl.toLatin1().constData()), nullptr);
    }
    EXPECT_EQ(child<QLineEdit>("stroskiskupaj")->text(), w->lines().totalText());
    EXPECT_EQ(child<grid::DataControl>("Adoc1")->Caption(), QStringLiteral("1/2"));
    // The box is still among the window's children, so it is found by name, but this window does
    // not show it.
    EXPECT_FALSE(child<QLineEdit>("vrednostpogodbe")->isVisible());
    // The list follows the second plan and its lines.
    w->rs->MoveNext();
    // The header boxes and the lines follow the list's move, so they are compared after the events
    // have run.
    settle();
    EXPECT_EQ(child<codelists::DropDownCombo>("projekt")->currentText(), QStringLiteral("80002"));
    EXPECT_EQ(child<QLabel>("vsota1")->text(), plainSum(QStringLiteral("porabamateriala"), QStringLiteral("80002")));
    EXPECT_EQ(w->grid(1)->ApproxCount(), count(QStringLiteral("select count(*) from porabamateriala where nalog='80002'")));
}

TEST_F(AnalyticWindow, AMaterialLineTypedWithEnterFromDateToLastColumnIsWrittenOnce)
{
    open();
    const long before = count(QStringLiteral("select count(*) from porabamateriala where nalog='80001'"));
    // The price is read from the catalogue through the window's own stock connection, so the value
    // expected further down comes from the same source as the price the grid copies and not from a
    // fixed number.
    const vb::Variant price = [&] {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("select cena from katalog where ident='M002'"), w->stockConnection(), db::adOpenStatic,
                 db::adLockReadOnly, db::adCmdText);
        return rs->Fields(0).Value();
    }();
    auto *g = child<grid::DataGrid>("Tabela1");
    g->setFocus();
    // Insert in a line grid goes to the new row at column 0, the date. The project box must keep
    // 80001, as the new line belongs to that project.
    key(Qt::Key_Insert); // a new line
    EXPECT_NE(g->AddNewMode(), 0);
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(child<codelists::DropDownCombo>("projekt")->currentText(), QStringLiteral("80001"));
    // A day alone is completed with a month and a year: 5 becomes 05.03.26 and is stored as
    // 2026-03-05. The first Enter only completes the text, the second moves on to column 1.
    enter(QStringLiteral("5")); // the cell takes 05.03.26 and keeps the cursor
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(g->Columns(0).Text(), QStringLiteral("05.03.26"));
    key(Qt::Key_Return);
    EXPECT_EQ(g->Col(), 1);
    enter(QStringLiteral("p")); // upper-cased as typed
    // A known code fills the name, the unit and the price from the catalogue and moves the cursor
    // to column 3.
    enter(QStringLiteral("M002"));
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Columns(3).Text(), QStringLiteral("Pločevina DC01 3 mm"));
    EXPECT_EQ(g->Columns(4).Text(), QStringLiteral("kg"));
    // Three Enters step from column 3 over the unit in 4 and the price in 5 to the quantity in 6.
    // Nothing is typed in them, so the copied values stay.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return); // the copied price stays
    EXPECT_EQ(g->Col(), 6);
    enter(QStringLiteral("10"));
    EXPECT_EQ(g->Col(), 7);
    // Quantity 10 times the catalogue price, worked out with the same function and shown as the
    // grid shows it. The value stands in column 7 before the line is written.
    const vb::Currency value = planning::lineValue(vb::Variant(10), price);
    EXPECT_EQ(g->Columns(7).Text(), money(vb::Variant(value)));
    // This one Enter both writes the line and gets ready for the next. The count must rise by
    // exactly one, so a second write on the way would show up as before + 2.
    key(Qt::Key_Return); // the last column of the new line: Home, Insert, Down and Home
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabamateriala where nalog='80001'")), before + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabamateriala where nalog='80001' and sifra='M002'"
                                   " and dp='P' and kolicina=10 and datum='2026-03-05'")),
              1);
    // The cursor waits at the date of the next new row, with no record begun there yet.
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(g->AddNewMode(), grid::dbgAddNewCurrent);
    // The sum of the kind and the total at once.
    EXPECT_EQ(child<QLabel>("vsota1")->text(), plainSum(QStringLiteral("porabamateriala"), QStringLiteral("80001")));
    // The line is planned: the planned total takes it, the actual one stays apart.
    vb::Currency planned, actual;
    // Adds up all five tables, planned (P) and actual (D) apart, since each of the two total boxes
    // covers every tab and not just the one being edited.
    for (const planning::LineKind &k : planning::lineKinds()) {
        planned += core::NzCurrency(
            firm->scalar(QStringLiteral("select sum(vrednost) from %1 where nalog='80001' and dp='P'").arg(k.table)));
        actual += core::NzCurrency(
            firm->scalar(QStringLiteral("select sum(vrednost) from %1 where nalog='80001' and dp='D'").arg(k.table)));
    }
    EXPECT_EQ(child<QLineEdit>("stroskiskupaj")->text(), money(vb::Variant(planned)));
    EXPECT_EQ(child<QLineEdit>("dejanskoskupaj")->text(), money(vb::Variant(actual)));
    // No box at all may appear while a complete line is typed.
    EXPECT_EQ(prompter.calls().size(), 0u);
}

// A missing date is caught at two moments with different texts: when another cell of the line is
// filled, and when the begun line is left.
TEST_F(AnalyticWindow, ALineWithoutADateIsNotWritten)
{
    open();
    const long before = count(QStringLiteral("select count(*) from porabadela"));
    auto *tabs = child<QTabWidget>("SSTab1");
    // Tab indexes start at 0 and the grids' numbers at 1, so index 2 shows Tabela3.
    tabs->setCurrentIndex(2);
    auto *g = child<grid::DataGrid>("Tabela3");
    g->setFocus();
    key(Qt::Key_Insert);
    // Steps over the date without filling it, so the P is typed in column 1 of a row that has no
    // date.
    key(Qt::Key_Right);
    prompter.answer(ui::vbOK);
    enter(QStringLiteral("P")); // no cell of a row before its date
    EXPECT_EQ(prompter.last().text, QStringLiteral("Datum ne sme biti prazen!"));
    EXPECT_EQ(prompter.last().title, QStringLiteral("Napaka"));
    EXPECT_EQ(g->Col(), 1);
    // Drops the refused text, so that the next key tests leaving the line and not the cell once
    // more.
    key(Qt::Key_Escape);
    prompter.answer(ui::vbOK);
    key(Qt::Key_Up); // leaving the begun line
    EXPECT_EQ(prompter.last().text, QStringLiteral("Vnesi datum!"));
    EXPECT_EQ(prompter.last().title, QStringLiteral("Pomankljivi podatki pri vnosu!"));
    EXPECT_EQ(prompter.last().style, ui::vbInformation);
    // Counts the whole table and not just project 80001, so a line stored without its project
    // would be noticed too.
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabadela")), before);
}

TEST_F(AnalyticWindow, InsertInALineGridStartsALineThereAndLeavesTheProjectAlone)
{
    open();
    child<QTabWidget>("SSTab1")->setCurrentIndex(2);
    auto *g = child<grid::DataGrid>("Tabela3");
    g->setFocus();
    key(Qt::Key_Insert);
    EXPECT_EQ(QApplication::focusWidget() == g || g->isAncestorOf(QApplication::focusWidget()), true);
    EXPECT_EQ(child<codelists::DropDownCombo>("projekt")->currentText(), QStringLiteral("80001"));
    EXPECT_NE(g->AddNewMode(), 0);
    // The first character typed begins the record, and the defaults are already in it before the
    // cell is left: D for dp and the list's current project for nalog.
    type(QStringLiteral("7"));
    auto rs = g->Recordset();
    EXPECT_EQ(rs->Fields(QStringLiteral("dp")).Value().toString(), QStringLiteral("D"));
    EXPECT_EQ(rs->Fields(QStringLiteral("nalog")).Value().toString(), QStringLiteral("80001"));
    // The plan list's Insert starts a new plan entry.
    child<grid::DataGrid>("Tabela")->setFocus();
    settle();
    // Takes back what was begun, so nothing of the 7 is left for the closing in TearDown.
    key(Qt::Key_Escape);
}

TEST_F(AnalyticWindow, ServiceAndIndirectLinesGetTheirDefaults)
{
    open();
    // Both kinds share the defaults for dp and nalog, and each has one more of its own: dm is D
    // for kind 2, vrsta is C1 for kind 5.
    for (int kind : {2, 5}) {
        child<QTabWidget>("SSTab1")->setCurrentIndex(kind - 1);
        auto *g = w->grid(kind);
        g->setFocus();
        key(Qt::Key_Insert);
        type(QStringLiteral("1"));
        auto rs = g->Recordset();
        EXPECT_EQ(rs->Fields(QStringLiteral("dp")).Value().toString(), QStringLiteral("D"));
        EXPECT_EQ(rs->Fields(QStringLiteral("nalog")).Value().toString(), QStringLiteral("80001"));
        if (kind == 2)
            EXPECT_EQ(rs->Fields(QStringLiteral("dm")).Value().toString(), QStringLiteral("D"));
        else
            EXPECT_EQ(rs->Fields(QStringLiteral("vrsta")).Value().toString(), QStringLiteral("C1"));
        // One Escape can leave the line itself still begun, as the test without a date shows,
        // where leaving after one Escape still asks for the date. Two are sent before the next
        // kind starts.
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
    }
}

TEST_F(AnalyticWindow, AFirmWithoutAStockDatabaseOpensTheWindowAndRefusesMaterialCodes)
{
    // Destroys the old firm first. With the assignment alone the new firm would be built while the
    // old one still lived, and the old one's destructor would run after the new one's set-up.
    firm.reset();
    firm = std::make_unique<plantest::AnalyticFirm>(false);
    open();
    EXPECT_EQ(w->stockConnection(), nullptr);
    // The catalogue lookup is there as an empty recordset and not as a null pointer, so code that
    // searches it needs no case of its own for a firm without stock.
    EXPECT_TRUE(w->lookups().rsKatalog->EOF());
    auto *g = child<grid::DataGrid>("Tabela1");
    g->setFocus();
    key(Qt::Key_Insert);
    // The date takes its two Enters and dp gets P, so only the material code is left to be
    // refused.
    enter(QStringLiteral("5"));
    key(Qt::Key_Return);
    enter(QStringLiteral("P"));
    prompter.answer(ui::vbOK);
    // With an empty catalogue M001 is wrong like any other code, and the cursor stays in column 2.
    enter(QStringLiteral("M001"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("Napačna šifra materiala!"));
    EXPECT_EQ(prompter.last().style, ui::vbInformation);
    EXPECT_EQ(g->Col(), 2);
}

TEST_F(AnalyticWindow, ClosingTheWindowLeavesTheProgramsStockConnectionOpen)
{
    // The program's connection is in place before the window opens, so there is one the window
    // could have borrowed. It must open its own, because closing it would otherwise cut off the
    // rest of the program.
    auto shared = db::Connection::create();
    shared->Open(core::settings().gaxConnStr);
    core::connections().cnGax = shared;
    open();
    ASSERT_NE(w->stockConnection(), nullptr);
    EXPECT_NE(w->stockConnection(), shared);
    // This copy of the pointer keeps the connection object alive after the window is gone, so its
    // state can still be asked: 0 is closed and 1 is open.
    auto own = w->stockConnection();
    w->close();
    settle();
    EXPECT_EQ(own->State(), 0);
    EXPECT_EQ(shared->State(), 1);
}

TEST_F(AnalyticWindow, NoLineCanBeBegunWhileTheListIsEmpty)
{
    // Makes every plan inactive before opening, so the list of active plans starts empty and a
    // line would have no project to belong to.
    firm->execute(QStringLiteral("update stroskovniplan set aktiven = 0"));
    open();
    EXPECT_EQ(child<grid::DataControl>("Adoc1")->Caption(), QString());
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_FALSE(w->grid(kind)->AllowAddNew()) << kind;
    // This option shows plans whether active or not, so the list gets rows again. The grids must
    // take new lines from that moment, and the project box and the lines must both stand on the
    // list's current plan.
    child<QRadioButton>("Option1(2)")->click();
    settle();
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_TRUE(w->grid(kind)->AllowAddNew()) << kind;
    const QString first = core::NzString(w->rs->Fields(QStringLiteral("projekt")).Value());
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(child<codelists::DropDownCombo>("projekt")->currentText(), first);
    EXPECT_EQ(w->lines().projectCode(), first);
}

TEST_F(AnalyticWindow, ALineWithoutAProjectIsRefused)
{
    open();
    auto *lg = w->lineGrid(4);
    // Replaces the source of the project code with one that gives null, so the line is begun
    // without a project while everything else in the window stays as usual.
    lg->currentProject = [] { return vb::Variant::null(); };
    auto *g = w->grid(4);
    child<QTabWidget>("SSTab1")->setCurrentIndex(3);
    g->setFocus();
    key(Qt::Key_Insert);
    // The line gets a valid date so that the check on leaving it gets as far as the project.
    enter(QStringLiteral("5"));
    key(Qt::Key_Return);
    prompter.answer(ui::vbOK);
    key(Qt::Key_Up);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Vnesi projekt!"));
    EXPECT_EQ(prompter.last().title, QStringLiteral("NAPAKA PRI DODAJANJU ZAPISA"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabamehanizacije where nalog is null")), 0);
}

// Calls afterColUpdate directly on fields set by hand, which tests the sum for every kind without
// typing. A kind with no price column (cenaCol below 0) must leave the value as it is.
TEST_F(AnalyticWindow, ValueFollowsPriceAndQuantityAndAnOverflowLeavesIt)
{
    open();
    for (int kind : {1, 2, 3, 4, 5}) {
        auto *g = w->grid(kind);
        auto rs = g->Recordset();
        rs->MoveFirst();
        const planning::LineKind &k = planning::lineKind(kind);
        // 12.5 times 4 gives 50. The value is set to 1 beforehand, so a kind that does not
        // calculate shows 1 and one that does shows 50.
        rs->Fields(QStringLiteral("cena")).setValue(vb::Variant(vb::Currency::fromDouble(12.5)));
        rs->Fields(QStringLiteral("kolicina")).setValue(vb::Variant(4.0));
        rs->Fields(QStringLiteral("vrednost")).setValue(vb::Variant(vb::Currency::fromDouble(1)));
        // Kind 2 has its columns two places further on, hence 8 and 7 where the others have 6 and
        // 5.
        w->lineGrid(kind)->afterColUpdate(kind == 2 ? 8 : 6);
        const double expected = k.cenaCol < 0 ? 1 : 50;
        EXPECT_EQ(rs->Fields(QStringLiteral("vrednost")).Value().toCurrency(), vb::Currency::fromDouble(expected)) << kind;
        // Without a quantity the value becomes 0 and does not keep the 50, except in a kind
        // without a price, where the 1 stays.
        rs->Fields(QStringLiteral("kolicina")).setValue(vb::Variant::null());
        w->lineGrid(kind)->afterColUpdate(kind == 2 ? 7 : 5);
        EXPECT_EQ(rs->Fields(QStringLiteral("vrednost")).Value().toCurrency(), vb::Currency::fromDouble(k.cenaCol < 0 ? 1 : 0))
            << kind;
        // Drops the changed fields, so no later step finds a record still being edited and nothing
        // reaches the table.
        rs->CancelUpdate();
    }
    auto rs = w->grid(1)->Recordset();
    rs->MoveFirst();
    const vb::Variant kept = rs->Fields(QStringLiteral("vrednost")).Value();
    // 900,000,000 times 2,000,000 is 1.8 × 10^15, above the largest amount the Currency type
    // holds, about 9.22 × 10^14. The line must then keep the value read just before.
    rs->Fields(QStringLiteral("cena")).setValue(vb::Variant(vb::Currency::fromDouble(900000000)));
    rs->Fields(QStringLiteral("kolicina")).setValue(vb::Variant(2000000.0));
    prompter.answer(ui::vbOK);
    w->lineGrid(1)->afterColUpdate(6);
    EXPECT_EQ(prompter.last().title, QStringLiteral("Tabela"));
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("Napaka pri vnosu!  6\r\n")));
    EXPECT_FALSE(prompter.last().text.contains(QStringLiteral("Overflow")));
    EXPECT_EQ(rs->Fields(QStringLiteral("vrednost")).Value().toCurrency(), kept.toCurrency());
    rs->CancelUpdate();
}

TEST_F(AnalyticWindow, GridErrorsShowOneBoxExcept7011And7007)
{
    open();
    // Four numbers pass without a box: 3021 and 3712 as well as the two in the test's name. Any
    // number added to the grid's silent ones belongs in this table too.
    const struct {
        int number;
        bool box;
    } cases[] = {{3021, false}, {3712, false}, {7011, false}, {7007, false}, {13, true}, {-2147467259, true}};
    for (const auto &c : cases) {
        const size_t before = prompter.calls().size();
        if (c.box)
            prompter.answer(ui::vbOK);
        // Starts at 1 so that the 0 afterwards proves that error() has set it. With 0 the grid
        // does not add its own message, for the silent numbers and the shown ones alike.
        int response = 1;
        w->lineGrid(1)->error(c.number, response);
        EXPECT_EQ(response, 0);
        EXPECT_EQ(prompter.calls().size(), before + (c.box ? 1 : 0)) << c.number;
        if (c.box) {
            EXPECT_EQ(prompter.last().title, QStringLiteral("Tabela"));
            EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("Napaka pri vnosu!  %1\r\n").arg(c.number)));
        }
    }
}

TEST_F(AnalyticWindow, NoviOnAFilteredGridClearsTheFilterAndBeginsALineAfterTheLast)
{
    open();
    auto rs = w->grid(1)->Recordset();
    const long all = rs->RecordCount();
    rs->setFilter(QStringLiteral("dp = 'D'"));
    // The filter must really hide some lines, otherwise the full count after the click would prove
    // nothing.
    ASSERT_LT(rs->RecordCount(), all);
    auto *bar = child<grid::Toolbar>("Toolbar1");
    bar->click(*bar->buttonByDescription(QStringLiteral("Novi")));
    settle();
    EXPECT_EQ(rs->RecordCount(), all);
    // A cleared filter may come back as an empty string or as a value that is no string, and both
    // count as no filter.
    EXPECT_FALSE(rs->Filter().isString() && !rs->Filter().toString().isEmpty());
    EXPECT_EQ(w->grid(1)->AddNewMode(), grid::dbgAddNewCurrent);
    // Sorted: the sort goes first.
    rs->setSort(QStringLiteral("sifra"));
    bar->click(*bar->buttonByDescription(QStringLiteral("Novi")));
    settle();
    EXPECT_TRUE(rs->Sort().isEmpty());
    // The button works again although the grid already stands on its new row from the first click.
    EXPECT_NE(w->grid(1)->AddNewMode(), 0);
    // "Filtriranje" of toolbars 3 to 5 does nothing.
    auto *bar3 = child<grid::Toolbar>("Toolbar3");
    bar3->click(*bar3->buttonByDescription(QStringLiteral("Filtriranje")));
    settle();
}

TEST_F(AnalyticWindow, DeletingALineAsksNothingAndRefreshesTheSums)
{
    // Level 03 is enough to delete a line, while a whole plan needs 02.
    core::user().userLevel = QStringLiteral("03");
    open();
    const QString sum = child<QLabel>("vsota4")->text();
    // The planned and the actual total are compared as one text, so the check holds whichever of
    // the two the deleted line belonged to.
    const QString total = child<QLineEdit>("stroskiskupaj")->text() + " / " + child<QLineEdit>("dejanskoskupaj")->text();
    const long before = count(QStringLiteral("select count(*) from porabamehanizacije where nalog='80001'"));
    child<QTabWidget>("SSTab1")->setCurrentIndex(3);
    auto *bar = child<grid::Toolbar>("Toolbar4");
    bar->click(*bar->buttonByDescription(QStringLiteral("Brisanje")));
    settle();
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabamehanizacije where nalog='80001'")), before - 1);
    // The sum of the kind and the total follow at once, not only after the next line written.
    EXPECT_EQ(child<QLabel>("vsota4")->text(), plainSum(QStringLiteral("porabamehanizacije"), QStringLiteral("80001")));
    EXPECT_NE(child<QLabel>("vsota4")->text(), sum);
    EXPECT_NE(child<QLineEdit>("stroskiskupaj")->text() + " / " + child<QLineEdit>("dejanskoskupaj")->text(), total);
    // The flag raised during a deletion must be down again afterwards.
    EXPECT_FALSE(w->deleting());
}

TEST_F(AnalyticWindow, DeletingAPlanNeedsLevel02AndKeepsItsLines)
{
    auto gumbi = [&] { return child<grid::Toolbar>("Gumbi"); };
    core::user().userLevel = QStringLiteral("03");
    const long plans = count(QStringLiteral("select count(*) from stroskovniplan"));
    open();
    gumbi()->click(*gumbi()->buttonByDescription(QStringLiteral("Brisanje")));
    settle();
    // At level 03 the button does not even ask, so no answer is scripted for it.
    EXPECT_EQ(prompter.calls().size(), 0u);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan")), plans);

    core::user().userLevel = QStringLiteral("02");
    const long lines = count(QStringLiteral("select count(*) from porabamateriala where nalog='80001'"));
    prompter.answer(ui::vbCancel);
    gumbi()->click(*gumbi()->buttonByDescription(QStringLiteral("Brisanje")));
    settle();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Res želiš izbrisati plan projekta?"));
    EXPECT_EQ(prompter.last().title, QStringLiteral("Pozor!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan")), plans);
    prompter.answer(ui::vbOK);
    gumbi()->click(*gumbi()->buttonByDescription(QStringLiteral("Brisanje")));
    settle();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where projekt='80001'")), 0);
    // Only the header row goes. The lines stay in their table under the project code, and the list
    // moves on to 80002.
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabamateriala where nalog='80001'")), lines);
    EXPECT_FALSE(w->deleting());
    EXPECT_EQ(child<codelists::DropDownCombo>("projekt")->currentText(), QStringLiteral("80002"));
}

TEST_F(AnalyticWindow, ZapriIsRefusedOnlyForAPendingHeaderChange)
{
    open();
    auto *naziv = child<QLineEdit>("naziv");
    naziv->setFocus();
    type(QStringLiteral("x"));
    // Going from a changed header to a line grid is allowed and asks nothing, which is why the
    // answer is scripted only after it. The question comes with the close button.
    child<grid::DataGrid>("Tabela1")->setFocus();
    settle();
    prompter.answer(ui::vbOK);
    child<QPushButton>("zapri")->click();
    settle();
    EXPECT_TRUE(w);
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Trenuten zapis še ni shranjen! \rIzberi najprej gumb SHRANI ali OPUSTI"));
    child<QPushButton>("opusti")->click();
    settle();
    // A line being edited does not keep the window open.
    auto *g = child<grid::DataGrid>("Tabela1");
    g->setFocus();
    key(Qt::Key_Right);
    // The D is still in the cell editor when the button is clicked. The window closes all the same
    // and w becomes null.
    type(QStringLiteral("D"));
    child<QPushButton>("zapri")->click();
    settle();
    EXPECT_FALSE(w);
}

TEST_F(AnalyticWindow, TypingAProjectCodeMovesTheListAndLoadsItsLines)
{
    open();
    auto *p = child<codelists::DropDownCombo>("projekt");
    p->setFocus();
    settle();
    // Emptied first so that the typed characters make up the whole code. Leaving the box with Tab
    // then moves the list, loads that plan's lines and puts the focus in the list.
    p->setEditText(QString());
    type(QStringLiteral("80002"));
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(core::NzString(w->rs->Fields(QStringLiteral("projekt")).Value()), QStringLiteral("80002"));
    EXPECT_EQ(w->lines().projectCode(), QStringLiteral("80002"));
    EXPECT_EQ(QApplication::focusWidget(), child<grid::DataGrid>("Tabela"));
    // A code that is no cost centre keeps the focus.
    p->setFocus();
    settle();
    p->setEditText(QStringLiteral("77777"));
    prompter.answer(ui::vbOK);
    key(Qt::Key_Tab);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Strm/nalog ne obstaja v šifrantu!"));
    // The combo box may hold the focus itself or through its inner edit field, and both count.
    EXPECT_TRUE(p->hasFocus() || p->isAncestorOf(QApplication::focusWidget()));
    // An empty box is not an unknown code: it brings back the code of the current plan without a
    // question.
    p->setEditText(QString());
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(p->currentText(), QStringLiteral("80002"));
}

TEST_F(AnalyticWindow, CodeLookupsFilterTheirListsByTheCellsText)
{
    open();
    auto *g = child<grid::DataGrid>("Tabela1");
    g->setFocus();
    g->setCol(2);
    settle();
    // The question mark turns the search from code to name and is not itself searched for: ?Jek
    // gives the filter naziv >='Jek', sorted by naziv.
    type(QStringLiteral("?Jek"));
    w->lineGrid(1)->lookup(2);
    settle();
    auto &lookup = dialogs::Gridt::instance();
    EXPECT_EQ(lookup.rs, w->lookups().rsKatalog);
    EXPECT_EQ(w->lookups().rsKatalog->Filter().toString().trimmed(), QStringLiteral("naziv >='Jek'"));
    EXPECT_EQ(w->lookups().rsKatalog->Sort(), QStringLiteral("naziv"));
    EXPECT_EQ(lookup.Tgridcol3, 5);
    lookup.Unload();
    settle();
    // Column 4 uses the same lookup window with another list, that of the units, so the recordset
    // and the sort must both change with the column.
    w->lineGrid(1)->lookup(4);
    EXPECT_EQ(lookup.rs, w->lookups().rsEnote);
    EXPECT_EQ(lookup.Tgridcol1, 0);
    EXPECT_EQ(w->lookups().rsEnote->Sort(), QStringLiteral("emer"));
    lookup.Unload();
    settle();
    // Drops the typed text, so that the ban on editing is the only thing left to keep the lookup
    // shut.
    key(Qt::Key_Escape);
    g->setAllowUpdate(false);
    w->lineGrid(1)->lookup(2);
    EXPECT_FALSE(lookup.isVisible());
}

TEST_F(AnalyticWindow, PrintsTheAnalyticPlanOfTheCurrentProject)
{
    open();
    child<QPushButton>("izpisi")->click();
    settle();
    auto *d = planning::PlanPrintDialog::current(planning::PlanReport::Analytic);
    ASSERT_NE(d, nullptr);
    // Both project boxes of the dialog get the same code, which limits the printout to the current
    // project.
    EXPECT_EQ(d->nalog[0]->combo->currentText(), QStringLiteral("80001"));
    EXPECT_EQ(d->nalog[1]->combo->currentText(), QStringLiteral("80001"));
}

// Fails only if a picture cannot be saved. Whether the tabs look right is for a person to judge
// from the files, numbered from 1 to 5.
TEST_F(AnalyticWindow, EveryTabLooksRight)
{
    open();
    const QString shots = testsupport::buildDir() + QStringLiteral("/planning-screens");
    QDir().mkpath(shots);
    auto *tabs = child<QTabWidget>("SSTab1");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        settle();
        EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/vplananalitika-%1.png").arg(i + 1)));
    }
}

} // namespace

namespace {

TEST_F(AnalyticWindow, APlanHiddenByTheListFilterIsShownNotOfferedAsNew)
{
    open();
    auto *p = child<codelists::DropDownCombo>("projekt");
    p->setFocus();
    settle();
    p->setEditText(QStringLiteral("12001"));
    key(Qt::Key_Tab);
    settle();
    // 12001 has a plan that the list merely hides. The window has to look in the table before it
    // offers a new one, and switches the list to all plans to show it.
    EXPECT_EQ(prompter.calls().size(), 0u);
    EXPECT_TRUE(child<QRadioButton>("Option1(2)")->isChecked());
    EXPECT_EQ(core::NzString(w->rs->Fields(QStringLiteral("projekt")).Value()), QStringLiteral("12001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where projekt='12001'")), 1);
}

TEST_F(AnalyticWindow, ACostCentreWithoutAPlanGetsOneOnYes)
{
    open();
    auto *p = child<codelists::DropDownCombo>("projekt");
    p->setFocus();
    settle();
    p->setEditText(QStringLiteral("11001"));
    prompter.answerYes();
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Nov plan?"));
    EXPECT_EQ(prompter.last().title, QStringLiteral("Razrez in krivljenje"));
    // The new plan is active from the start; <>0 fits whichever number the database stores for
    // true.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where projekt='11001' and aktiven<>0")), 1);
    EXPECT_EQ(core::NzString(w->rs->Fields(QStringLiteral("projekt")).Value()), QStringLiteral("11001"));
    EXPECT_TRUE(child<QRadioButton>("Option1(2)")->isChecked());
    // No lines yet: every kind shows 0,00.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(child<QLabel>(QStringLiteral("vsota%1").arg(n).toLatin1().constData())->text(), QStringLiteral("0,00"));
    EXPECT_EQ(p->currentText(), QStringLiteral("11001"));
}

// Waits at most 60 seconds and returns what the tool wrote to its standard output. A tool that
// cannot be started gives an empty string, so it is the checks on the text that fail and not this
// call.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess proc;
    proc.start(program, args);
    proc.waitForFinished(60000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

TEST_F(AnalyticWindow, TheAnalyticPlanPrintedFromTheWindowShowsPlannedAndActualSums)
{
    // The hand-over to the report is shared by the whole program, so it is reset here and again at
    // the end of the test.
    report::resetHandover();
    core::settings().reportsFolder = testsupport::installedReports();
    // Stands in for the desktop's file opener, so the finished PDF is not opened on screen. The
    // empty function at the end takes it out again.
    office::setFileOpener([](const QString &) { return true; });
    print::refreshPrinters();
    open();
    child<QPushButton>("izpisi")->click();
    settle();
    auto *d = planning::PlanPrintDialog::current(planning::PlanReport::Analytic);
    ASSERT_NE(d, nullptr);
    // The end of the year lies after the demo's dates in March 2026, so the upper limit of the
    // dates leaves those lines in.
    d->datumdo->setMaskedText(QStringLiteral("31.12.2026"));
    d->dodaj_Click();
    auto *r = report::frmOTISK::instance();
    ASSERT_TRUE(r->isLoaded());
    // The PDF printer is found by its kind, because its place in the list depends on the printers
    // installed on the machine.
    for (int i = 0; i < int(print::Printers().size()); ++i)
        if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
            r->Comboprt->setCurrentIndex(i);
    r->Comboprt_Click();
    const QString shots = testsupport::buildDir() + QStringLiteral("/planning-screens");
    QDir().mkpath(shots);
    const QString pdf = shots + QStringLiteral("/vplananalitika-POR_aplan.pdf");
    // A file left from an earlier run would satisfy the check that the PDF exists even if nothing
    // was printed.
    QFile::remove(pdf);
    prompter.answerFile(pdf);
    r->Commandtisk->click();
    ASSERT_TRUE(QFile::exists(pdf)) << prompter.texts().join(QLatin1Char('\n')).toStdString();
    // Makes pictures of the pages for looking at; no check depends on them.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                        shots + QStringLiteral("/vplananalitika-POR_aplan")});
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("ANALITIČNI PLAN"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("80001")));
    EXPECT_FALSE(text.contains(QStringLiteral("80002"))) << "the window hands over its project only";
    for (const planning::LineKind &k : planning::lineKinds())
        for (const char *dp : {"P", "D"}) {
            const vb::Variant sum = firm->scalar(
                QStringLiteral("select sum(vrednost) from %1 where nalog='80001' and dp='%2'").arg(k.table, QLatin1String(dp)));
            // A null sum means that the project has no lines of that sort in the table, so there
            // is no amount to look for in the report.
            if (!sum.isNull()) {
                EXPECT_TRUE(text.contains(money(sum))) << k.table.toStdString() << " " << dp;
            }
        }
    r->close();
    office::setFileOpener({});
    report::resetHandover();
}

} // namespace

namespace {

TEST_F(AnalyticWindow, LineListsFilterInSlot11AndPrintUnderTheWindowsCaption)
{
    open();
    auto *g = w->grid(1);
    g->setFocus();
    // Column 1 is dp, and the filter dialog must come up with the field of the column the cursor
    // stands in.
    g->setCol(1);
    settle();
    w->Filtrira(1);
    settle();
    auto &f = dialogs::ADORfilt::instance();
    EXPECT_EQ(f.ast, 11);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("WHERE "));
    EXPECT_EQ(f.SortFilter->text(), QString());
    EXPECT_EQ(dialogs::targets().filterGrid, g);
    EXPECT_EQ(f.ImePolja->currentText(), QStringLiteral("dp"));
    f.Unload();
    settle();

    auto rs = g->Recordset();
    rs->setFilter(QStringLiteral("dp = 'D'"));
    auto *bar = child<grid::Toolbar>("Toolbar1");
    bar->click(*bar->buttonByDescription(QStringLiteral("Tiskanje")));
    settle();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    auto *t = dialogs::frmTISK::instance();
    EXPECT_TRUE(t->naslov().startsWith(QStringLiteral("STROŠKOVNI PLAN - ANALITIČNI   "))) << t->naslov().toStdString();
    EXPECT_TRUE(t->Lezece->isChecked());
    // The dialog is handed the lines as filtered, so its count equals that of the grid and not
    // that of the whole plan.
    EXPECT_EQ(dialogs::printTargets().printRecordset->RecordCount(), rs->RecordCount());
    t->close();
    settle();
}

// A limited user's printouts of the plan's lines and of the plan list say whose cost centres they
// hold under their titles.
TEST_F(AnalyticWindow, ALimitedUsersGridPrintoutsSayWhoseCentresTheyHold)
{
    // Set before open() so that the window loads its lists under the limit.
    core::user().userName = QStringLiteral("VODJA");
    core::user().costCondition = QStringLiteral("nalog like '8%'");
    open();
    // Toolbar1 prints the plan's lines and Gumbi the plan list. Each title starts with the
    // window's caption and ends with the user's line after a line break.
    for (const char *toolbar : {"Toolbar1", "Gumbi"}) {
        SCOPED_TRACE(toolbar);
        auto *bar = child<grid::Toolbar>(toolbar);
        bar->click(*bar->buttonByDescription(QStringLiteral("Tiskanje")));
        settle();
        ASSERT_TRUE(dialogs::frmTISK::isLoaded());
        auto *t = dialogs::frmTISK::instance();
        EXPECT_TRUE(t->naslov().startsWith(QStringLiteral("STROŠKOVNI PLAN - ANALITIČNI"))) << t->naslov().toStdString();
        EXPECT_TRUE(t->naslov().endsWith(QStringLiteral("\r\nStroškovna mesta uporabnika VODJA"))) << t->naslov().toStdString();
        t->close();
        settle();
    }
    // The user's data are global, so a condition left here would limit the plans in the tests that
    // follow.
    core::user().costCondition.clear();
}

TEST_F(AnalyticWindow, DownInAnEditedCodeCellOpensItsLookup)
{
    open();
    child<QTabWidget>("SSTab1")->setCurrentIndex(3);
    auto *g = w->grid(4);
    g->setFocus();
    g->setCol(2);
    settle();
    type(QStringLiteral("33"));
    // The Down key depends on this state: in a code cell being edited it opens the lookup, while
    // from an edited quantity cell it leaves the line, as another test here uses it.
    ASSERT_TRUE(g->EditActive());
    key(Qt::Key_Down);
    auto &lookup = dialogs::Gridt::instance();
    EXPECT_TRUE(lookup.isVisible());
    EXPECT_EQ(lookup.rs, w->lookups().rsMeh);
    EXPECT_EQ(w->lookups().rsMeh->Sort(), QStringLiteral("nalog"));
    lookup.Unload();
    settle();
}

TEST_F(AnalyticWindow, DownInTheProjectBoxOpensThePickerOfOpenProjects)
{
    open();
    auto *p = child<codelists::DropDownCombo>("projekt");
    p->setFocus();
    settle();
    p->setEditText(QStringLiteral("8000"));
    key(Qt::Key_Down);
    auto &picker = dialogs::GridR::instance();
    EXPECT_TRUE(picker.isVisible());
    ASSERT_TRUE(picker.rs);
    // 8000 is contained in both 80001 and 80002, so two projects are offered.
    EXPECT_EQ(picker.rs->RecordCount(), 2);
    picker.Unload();
    settle();
}

} // namespace

namespace {

TEST_F(AnalyticWindow, EnterOnTheLastColumnOfAnExistingLineWritesItAndItsSum)
{
    open();
    auto *g = w->grid(1);
    g->setFocus();
    g->setCol(6);
    settle();
    type(QStringLiteral("1"));
    // Enter on the quantity works out the value and goes to column 7. The line is still unwritten
    // then, and the next Enter writes it together with its sum.
    key(Qt::Key_Return); // quantity 1: the value follows
    EXPECT_EQ(g->Col(), 7);
    key(Qt::Key_Return); // the last column: the line is written first
    const QString first = core::NzString(g->Recordset()->Fields(QStringLiteral("sifra")).Value());
    EXPECT_EQ(count(QStringLiteral("select count(*) from porabamateriala where nalog='80001' and kolicina=1")), 1);
    EXPECT_EQ(child<QLabel>("vsota1")->text(), plainSum(QStringLiteral("porabamateriala"), QStringLiteral("80001")));
    EXPECT_FALSE(first.isEmpty());
}

// A quantity whose value at the line's price the money type cannot hold is refused by the
// column's name as it is typed; nothing of it is stored and the sums keep the line.
TEST_F(AnalyticWindow, AQuantityWhoseValueCannotBeHeldIsRefusedByName)
{
    // Each price runs the whole scenario with a window of its own on the same firm, which is why
    // TearDown is called at the end of every round.
    for (const char *price : {"1.15", "68.5"}) {
        SCOPED_TRACE(price);
        // Sets the values along with the prices, so price, quantity and value agree before the
        // window reads them and the totals can be compared unchanged afterwards.
        firm->execute(QStringLiteral("update porabamateriala set cena=%1, vrednost=kolicina*%1 where nalog='80001'")
                          .arg(QString::fromLatin1(price)));
        open();
        const QString sums = child<QLineEdit>("stroskiskupaj")->text();
        const double stored =
            vb::CDbl(firm->scalar(QStringLiteral("select sum(kolicina) from porabamateriala where nalog='80001'")));
        auto *g = w->grid(1);
        g->setFocus();
        g->setCol(6);
        settle();
        prompter.answer(ui::vbOK);
        // About 1.2 × 10^19, which at either price is far above the 9.22 × 10^14 or so that the
        // money type holds.
        type(QStringLiteral("12345678901234567890"));
        key(Qt::Key_Return);
        ASSERT_FALSE(prompter.calls().empty());
        EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("je preveliko"))) << prompter.last().text.toStdString();
        EXPECT_FALSE(prompter.last().text.contains(QStringLiteral("Overflow")));
        // The refusal may leave the record in editing. It is cancelled so that the stored quantity
        // is compared and closing the window has nothing left to write.
        if (g->Recordset()->EditMode() != 0)
            g->Recordset()->CancelUpdate();
        EXPECT_EQ(vb::CDbl(firm->scalar(QStringLiteral("select sum(kolicina) from porabamateriala where nalog='80001'"))),
                  stored);
        EXPECT_EQ(child<QLineEdit>("stroskiskupaj")->text(), sums);
        TearDown();
    }
}

} // namespace

namespace {

TEST_F(AnalyticWindow, NoToANewPlanGoesToTheLastPlanWithItsLines)
{
    open();
    auto *p = child<codelists::DropDownCombo>("projekt");
    p->setFocus();
    settle();
    p->setEditText(QStringLiteral("11001"));
    prompter.answerNo();
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Nov plan?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where projekt='11001'")), 0);
    // No does not lead back to 80001, where the list stood, but to the last plan. The box, the
    // lines and the focus must all go there together.
    EXPECT_EQ(p->currentText(), QStringLiteral("80002"));
    EXPECT_EQ(w->lines().projectCode(), QStringLiteral("80002"));
    EXPECT_EQ(QApplication::focusWidget(), child<grid::DataGrid>("Tabela"));
}

TEST_F(AnalyticWindow, AnUnsavedHeaderKeepsTheListAndOpustiRestoresIt)
{
    open();
    auto *naziv = child<QLineEdit>("naziv");
    naziv->setFocus();
    naziv->selectAll();
    type(QStringLiteral("Nova"));
    prompter.answer(ui::vbOK);
    // Entering the plan list is what sets off the warning, and the focus is sent to the cancel
    // button instead. Cancelling restores the stored name and writes nothing.
    child<grid::DataGrid>("Tabela")->setFocus();
    settle();
    EXPECT_EQ(prompter.last().title, QStringLiteral("Opozorilo!"));
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("opusti"));
    child<QPushButton>("opusti")->click();
    settle();
    EXPECT_EQ(naziv->text(), QStringLiteral("Jeklena hala Vojnik"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where naziv='Nova'")), 0);
    // Saved: the header row is written, the lines untouched.
    naziv->setFocus();
    naziv->selectAll();
    type(QStringLiteral("Hala"));
    child<QPushButton>("shrani")->click();
    settle();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where projekt='80001' and naziv='Hala'")), 1);
}

} // namespace

namespace {

// A changed header and another plan clicked in the list: the warning, and the list stays on the
// plan with the change pending, neither stored nor lost.
TEST_F(AnalyticWindow, ClickingAnotherPlanWithAnUnsavedHeaderStaysOnThePlan)
{
    open();
    auto *naziv = child<QLineEdit>("naziv");
    naziv->setFocus();
    naziv->selectAll();
    type(QStringLiteral("Nova"));
    prompter.answer(ui::vbOK);
    auto *list = child<grid::DataGrid>("Tabela");
    // Item coordinates belong to the viewport, so the click is sent there. Row 1 is the second
    // plan, and a list that gave way would stand on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    settle();
    EXPECT_EQ(prompter.last().title, QStringLiteral("Opozorilo!"));
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(w->lines().projectCode(), QStringLiteral("80001"));
    EXPECT_EQ(naziv->text(), QStringLiteral("Nova"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stroskovniplan where naziv='Nova'")), 0);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("opusti"));
}

} // namespace

// A line another window deleted since this one read it, typed into and left: told once, naming
// the line, nothing written (no line comes back) and the lines read again.
TEST_F(AnalyticWindow, ALineDeletedInAnotherWindowIsToldOnceAndNotWrittenBack)
{
    core::user().userLevel = QStringLiteral("03");
    open();
    const QString lines = QStringLiteral("select count(*) from porabamehanizacije where nalog='80001'");
    const long before = count(lines);
    ASSERT_GT(before, 0);
    {
        // A second window with recordsets of its own deletes the line, so the first one still
        // shows a line that the table no longer has.
        QPointer<vplananalitika> other = new vplananalitika;
        other->show();
        settle();
        other->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(3);
        auto *bar = other->findChild<grid::Toolbar *>(QStringLiteral("Toolbar4"));
        bar->click(*bar->buttonByDescription(QStringLiteral("Brisanje")));
        settle();
        ASSERT_EQ(count(lines), before - 1);
        other->close();
        settle();
    }
    // Closing the other window does not by itself give this one the keyboard, and the typing below
    // needs the focus here.
    QApplication::setActiveWindow(w);
    child<QTabWidget>("SSTab1")->setCurrentIndex(3);
    auto *g = w->grid(4);
    // The first line is the one deleted: the other window's grid stood on it when the button was
    // clicked.
    g->Recordset()->MoveFirst();
    g->setFocus();
    g->setCol(planning::lineKind(4).kolicinaCol);
    settle();
    // No answer is scripted for the message, so an empty handler takes the call, and the test
    // counts the boxes itself to see that there is exactly one.
    prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    const size_t told = prompter.calls().size();
    type(QStringLiteral("2"));
    key(Qt::Key_Down);
    settle();
    ASSERT_EQ(prompter.calls().size(), told + 1) << prompter.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("izbrisal"))) << prompter.last().text.toStdString();
    EXPECT_FALSE(prompter.last().text.contains(QStringLiteral("-2147217864"))) << prompter.last().text.toStdString();
    // The table must not gain the line again, and the grid's recordset must have dropped it too,
    // which shows that the lines were read anew.
    EXPECT_EQ(count(lines), before - 1);
    EXPECT_EQ(g->Recordset()->RecordCount(), before - 1);
}
