// The indicators window and the definitions editor by their object names, with the scripted
// prompter: default periods and stamps, the evaluation and its refusals, the print title, the
// editor's look-ups, checks, defaults and typing, and closing while something runs.
#include "indicators/rukkazalniki.h"
#include "indicators/sifkazalnik.h"

#include "fixture.h"

#include "codelists/dropdowncombo.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridt.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/settle.h"
#include "core/tols.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace indtest;
using indicators::RUKKazalniki;
using indicators::sifKAZALNIK;

namespace {

const QString kCodes = QStringLiteral(
    "INSERT INTO NALOGI VALUES ('12','Montaža',NULL), ('12001','Montaža hal',NULL), ('21','Servis',NULL);"
    "INSERT INTO KONTI VALUES ('4','Stroški'), ('40','Material'), ('41','Storitve'), ('76','Prihodki');");

struct Clock {
    explicit Clock(QDate d) { vb::setClockForTesting(QDateTime(d, QTime(10, 0))); }
    ~Clock() { vb::setClockForTesting(QDateTime()); }
};

struct Windows : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    void SetUp() override
    {
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        firm.ledger(kCodes + posting("4000", "12", "2012-05-03", "P", "", "NULL", "1", 300, 0)
                    + posting("4000", "21", "2012-04-03", "P", "", "NULL", "2", 100, 0));
        indicators::registerWindows();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("sifKAZALNIK") || w->objectName() == QLatin1String("RUKKazalniki"))
                delete w;
        if (dialogs::frmTISK::isLoaded())
            dialogs::frmTISK::instance()->close();
    }
};

// One indicator with the company's results of 1.–14. 5. 2012 stored (999 in both periods).
QString storedResults()
{
    return indicator("010", "GK", "MAT", "40", "B", "+", "-1")
           + "UPDATE KAZALNIKI SET KUMULATIVNO=999, PRIMERJAVA=999, NADAN=0, DATUMOD='2012-05-01',"
             " DATUMDO='2012-05-14', DATUMODP='2012-04-01', DATUMDOP='2012-04-14', AKTUALEN=-1;";
}

// Two indicators of the ledger's accounts 40 and 41.
QString twoIndicators()
{
    return indicator("040", "GK", "MAT", "40", "B", "+", "-1") + indicator("050", "GK", "STO", "41", "B", "+", "-1");
}

// The window shown, kept when closed, and active.
void showActive(QWidget &w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

} // namespace

TEST(IndicatorPeriods, DefaultsFromToday)
{
    const struct {
        QDate today;
        const char *F, *T, *FP, *TP;
    } cases[] = {
        {QDate(2012, 5, 15), "01.05.2012", "14.05.2012", "01.04.2012", "14.04.2012"},
        {QDate(2012, 3, 1), "01.02.2012", "29.02.2012", "01.01.2012", "29.01.2012"},
        {QDate(2013, 3, 31), "01.03.2013", "30.03.2013", "01.02.2013", "28.02.2013"},
        {QDate(2013, 1, 1), "01.12.2012", "31.12.2012", "01.11.2012", "30.11.2012"},
    };
    for (const auto &c : cases) {
        const auto d = indicators::defaultPeriods(vb::DateSerial(c.today.year(), c.today.month(), c.today.day()));
        EXPECT_EQ(d.F, QLatin1String(c.F));
        EXPECT_EQ(d.T, QLatin1String(c.T));
        EXPECT_EQ(d.FP, QLatin1String(c.FP));
        EXPECT_EQ(d.TP, QLatin1String(c.TP));
    }
}

TEST_F(Windows, OpensOnTheDefaultsOrTheStampsOfTheFirstVisibleRow)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(QString());
    {
        RUKKazalniki w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("KAZALNIKI POSLOVANJA"));
        EXPECT_EQ(w.datumod->Text(), QStringLiteral("01.05.2012"));
        EXPECT_EQ(w.datumdo->Text(), QStringLiteral("14.05.2012"));
        EXPECT_EQ(w.datumodP->Text(), QStringLiteral("01.04.2012"));
        EXPECT_EQ(w.datumdop->Text(), QStringLiteral("14.04.2012"));
        EXPECT_TRUE(w.Check1->isChecked());
        EXPECT_EQ(w.Tabela->recordRows(), 0);
        EXPECT_EQ(w.Tabela->Columns(3).Caption(), QStringLiteral(" V obdobju"));
    }
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1")
             + QStringLiteral("UPDATE KAZALNIKI SET DATUMOD='2012-01-01', DATUMDO='2012-12-31';"));
    RUKKazalniki w;
    EXPECT_EQ(w.datumod->Text(), QStringLiteral("01.01.2012"));
    EXPECT_EQ(w.datumdo->Text(), QStringLiteral("31.12.2012"));
    EXPECT_EQ(w.datumodP->Text(), QStringLiteral("01.04.2012"));
}

TEST_F(Windows, EvaluatesRefusesBadDatesAndTurnsTheSwitchOnForACostCentre)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1") + indicator("010", "GK", "MAT", "41", "B", "+", "0"));
    RUKKazalniki w;
    w.show();
    CountingLedger q;
    w.ledger = &q;
    ASSERT_TRUE(w.posodobi_kazalnike());
    EXPECT_EQ(w.Tabela->recordRows(), 1);
    EXPECT_EQ(w.Tabela->Columns(3).textAt(1), QStringLiteral("300,00"));
    EXPECT_EQ(w.Tabela->Columns(4).textAt(1), QStringLiteral("100,00"));
    EXPECT_EQ(w.Tabela->Columns(5).textAt(1), QStringLiteral("3")); // a whole index shows no decimal sign

    w.Check1->setChecked(false);
    w.nalog->setEditText(QStringLiteral("21"));
    EXPECT_TRUE(w.Check1->isChecked());
    ASSERT_TRUE(w.posodobi_kazalnike());
    EXPECT_EQ(w.Tabela->Columns(3).textAt(1), QStringLiteral("0,00"));   // cost centre 21 had nothing in May
    EXPECT_EQ(w.Tabela->Columns(4).textAt(1), QStringLiteral("100,00")); // but 100 in April

    // A date that is none: the box, and nothing runs.
    q.count = 0;
    prompts.clear();
    w.datumdop->setMaskedText(QStringLiteral("31.02.2012"));
    EXPECT_FALSE(w.posodobi_kazalnike());
    EXPECT_EQ(q.count, 0);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.calls()[0].text.contains(QStringLiteral("Primerjalno obdobje do")));
    EXPECT_FALSE(prompts.calls()[0].text.contains(QStringLiteral("Številka napake")));
    EXPECT_TRUE(w.osvezi->isEnabled());

    // A failing query: the box, the visible rows again, the buttons back.
    w.datumdop->setMaskedText(QStringLiteral("14.04.2012"));
    prompts.clear();
    q.failAt = q.count + 2;
    EXPECT_FALSE(w.posodobi_kazalnike());
    EXPECT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(w.rs->Filter().toString(), QStringLiteral("aktiven=true"));
    EXPECT_TRUE(w.osvezi->isEnabled());
    EXPECT_TRUE(w.Command7->isEnabled());
}

// A wrong date typed into a period box keeps the focus there: neither Tab nor a click on
// "Posodobi" leaves it, nothing is evaluated and no type error shows.
TEST_F(Windows, AWrongPeriodDateKeepsTheFocusInItsBox)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    RUKKazalniki w;
    w.show();
    QApplication::setActiveWindow(&w);
    CountingLedger q;
    w.ledger = &q;
    for (grid::MaskedDateBox *box : {w.datumod, w.datumdop}) {
        prompts.clear();
        q.count = 0;
        box->setFocus();
        QApplication::processEvents();
        box->setSelStart(0);
        box->setSelLength(10);
        QTest::keyClicks(box, "32.13.2026");
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), box) << box->objectName().toStdString();
        QTest::mouseClick(w.osvezi, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box) << box->objectName().toStdString();
        EXPECT_EQ(q.count, 0);
        for (const QString &t : prompts.texts())
            EXPECT_FALSE(t.contains(QStringLiteral("Številka napake"))) << t.toStdString();
        box->setMaskedText(QStringLiteral("01.04.2012"));
    }
}

TEST_F(Windows, ACloseDuringTheEvaluationWaitsForItsEnd)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    QPointer<RUKKazalniki> w = new RUKKazalniki;
    w->show();
    struct Closing : CountingLedger {
        QPointer<RUKKazalniki> window;
        bool stillBusy = false;
        std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date to) override
        {
            if (window && count == 0) {
                window->close();
                stillBusy = window && window->isVisible() && !window->osvezi->isEnabled() && !window->Command1->isEnabled();
            }
            return CountingLedger::open(sql, to);
        }
    } q;
    q.window = w;
    w->ledger = &q;
    ASSERT_TRUE(w->posodobi_kazalnike());
    EXPECT_TRUE(q.stillBusy);
    ASSERT_TRUE(w);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

TEST_F(Windows, TheEditorClosedAfterTheWindowDoesNotReachIt)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    QPointer<RUKKazalniki> w = new RUKKazalniki;
    w->show();
    w->Definicija();
    QPointer<QWidget> editor = shell::WindowRegistry::instance().openWindow(QStringLiteral("sifKAZALNIK"));
    ASSERT_TRUE(editor);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w);
    editor->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);

    // With the window still open, the list is read again when the editor closes.
    RUKKazalniki w2;
    w2.show();
    w2.Definicija();
    auto *e = qobject_cast<sifKAZALNIK *>(shell::WindowRegistry::instance().openWindow(QStringLiteral("sifKAZALNIK")));
    ASSERT_TRUE(e);
    e->rs->MoveFirst();
    e->rs->Fields(QStringLiteral("OPIS")).setValue(vb::Variant(QStringLiteral("Material skupaj")));
    e->rs->Update();
    e->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w2.Tabela->Columns(1).textAt(1), QStringLiteral("Material skupaj"));
    EXPECT_EQ(w2.rs->Filter().toString(), QStringLiteral("aktiven=true"));
}

TEST_F(Windows, PrintTitleAndTheGridPrinter)
{
    EXPECT_EQ(indicators::printTitle("KAZALNIKI POSLOVANJA", "01.05.2012", "14.05.2012", "01.04.2012", "14.04.2012", "12"),
              QStringLiteral("KAZALNIKI POSLOVANJA\r\nObdobje od: 01.05.2012 do: 14.05.2012\r\nPrimerjalno obdobje od: "
                             "01.04.2012 do: 14.04.2012\r\nStrm: 12"));
    EXPECT_FALSE(indicators::printTitle("K", "a", "b", "c", "d", " ").contains(QStringLiteral("Strm")));
    Clock clock(QDate(2012, 5, 15));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1") + indicator("010", "GK", "MAT", "41", "B", "+", "0"));
    RUKKazalniki w;
    w.show();
    w.TISKAJ();
    auto &t = dialogs::printTargets();
    EXPECT_EQ(t.printGrid, w.Tabela);
    ASSERT_TRUE(t.printRecordset);
    EXPECT_EQ(t.printRecordset->Filter().toString(), QStringLiteral("aktiven=true"));
    EXPECT_EQ(t.printRecordset->RecordCount(), 1);
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov().count(QLatin1Char('\n')), 2);
}

// The print goes out under the periods of the figures shown: dates typed since, and refused,
// do not reach the title.
TEST_F(Windows, PrintShowsThePeriodsOfTheFiguresShown)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    RUKKazalniki w;
    w.show();
    CountingLedger q;
    w.ledger = &q;
    ASSERT_TRUE(w.posodobi_kazalnike());
    // A period typed the wrong way round is refused; the grid keeps the figures of May.
    prompts.clear();
    w.datumod->setMaskedText(QStringLiteral("31.12.2012"));
    w.datumdo->setMaskedText(QStringLiteral("01.12.2012"));
    EXPECT_FALSE(w.posodobi_kazalnike());
    w.TISKAJ();
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov(),
              indicators::printTitle(w.windowTitle(), "01.05.2012", "14.05.2012", "01.04.2012", "14.04.2012",
                                     w.nalog->currentText()));
}

TEST_F(Windows, EditorLookupsChecksDefaultsAndTyping)
{
    const struct {
        int col;
        const char *text, *filter, *sort;
    } filters[] = {
        {4, "#12", "nalog >='12' ", "nalog"}, {4, "?ra", "Opis >='ra' ", "Opis"}, {4, "12", "nalog >='12' ", "nalog"},
        {4, "ra", "Opis >='ra' ", "Opis"},    {4, "", "", ""},                    {4, "# ", "", ""},
        {5, "41", "konto >= '41' ", "konto"}, {5, "mat", "Naziv >= 'mat' ", "Naziv"},
        {4, "?O'N", "Opis >='O''N' ", "Opis"},
    };
    for (const auto &f : filters) {
        const auto got = sifKAZALNIK::lookupFilter(f.col, QString::fromUtf8(f.text));
        EXPECT_EQ(got.filter, QString::fromUtf8(f.filter)) << f.text;
        EXPECT_EQ(got.sort, QString::fromUtf8(f.sort)) << f.text;
    }

    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    sifKAZALNIK e;
    e.setAttribute(Qt::WA_DeleteOnClose, false);
    e.show();
    QApplication::processEvents();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Definicija kazalnikov"));
    EXPECT_EQ(e.Tabela->Columns(8).textAt(1), QStringLiteral("DA"));
    auto type = [&](int col, const QString &text) {
        prompts.clear();
        e.Tabela->setCol(col);
        e.Tabela->Columns(col).setText(text);
        e.Tabela->setCol(col == 0 ? 1 : 0);
        return prompts.texts();
    };
    e.rs->MoveFirst();
    EXPECT_EQ(type(5, "99"), QStringList{QStringLiteral("Konto ne obstaja!")});
    e.Tabela->setDataChanged(false);
    EXPECT_EQ(type(4, "77"), QStringList{QStringLiteral("Stroškovno mesto ne obstaja!")});
    e.Tabela->setDataChanged(false);
    EXPECT_TRUE(type(4, "12").isEmpty());
    EXPECT_TRUE(type(5, "").isEmpty());

    // A new row with only the account: the side "S" and the sign "+", the flag left empty.
    e.Novi();
    EXPECT_TRUE(type(5, "41").isEmpty());
    EXPECT_EQ(e.rs->Fields(QStringLiteral("STRAN")).Value().toString(), QStringLiteral("S"));
    EXPECT_EQ(e.rs->Fields(QStringLiteral("PM")).Value().toString(), QStringLiteral("+"));
    EXPECT_TRUE(e.rs->Fields(QStringLiteral("AKTIVEN")).Value().isNull());
    // "DA"/"NE" typed into the flag.
    EXPECT_TRUE(type(8, "ne").isEmpty());
    EXPECT_FALSE(e.rs->Fields(QStringLiteral("AKTIVEN")).Value().isNull());
    EXPECT_FALSE(e.rs->Fields(QStringLiteral("AKTIVEN")).Value().toBool());

    // Typing: capitals except in the description, cost centre and account columns.
    for (const auto &[col, upper] : {std::pair{2, true}, std::pair{3, false}, std::pair{5, false}, std::pair{8, true}}) {
        e.Tabela->setCol(col);
        int key = 0x10D; // č
        Q_EMIT e.Tabela->KeyPress(key);
        EXPECT_EQ(key, upper ? 0x10C : 0x10D) << col;
    }
}

TEST_F(Windows, EditorNewRowWhenSortedAndTheGridErrorBox)
{
    firm.own(indicator("020", "GK", "B", "40", "B", "+", "-1") + indicator("010", "GK", "A", "41", "B", "+", "-1")
             + QStringLiteral("UPDATE KAZALNIKI SET OPIS='Zadnji' WHERE AOP='020'; UPDATE KAZALNIKI SET OPIS='Prvi' WHERE AOP='010';"));
    sifKAZALNIK e;
    e.setAttribute(Qt::WA_DeleteOnClose, false);
    e.show();
    QApplication::processEvents();
    EXPECT_EQ(e.Tabela->Columns(0).textAt(1), QStringLiteral("010")); // sorted by AOP when it opens
    e.Sortiraj(3);
    EXPECT_EQ(e.rs->Sort(), QStringLiteral("OPIS"));
    e.Novi();
    EXPECT_TRUE(e.rs->Sort().isEmpty());
    EXPECT_EQ(e.Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    EXPECT_EQ(e.Tabela->Columns(0).textAt(1), QStringLiteral("020")); // the table's own order again
    EXPECT_EQ(e.Tabela->Col(), 0);

    prompts.clear();
    int response = 1;
    Q_EMIT e.Tabela->Error(7007, response);
    EXPECT_EQ(response, 0);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Tabela"));
    EXPECT_TRUE(prompts.calls()[0].text.startsWith(QStringLiteral("Napaka pri vnosu!  7007\r\n")));
}

// Keys in the definitions grid: Insert begins a new row; Down while a code is typed into the
// cost-centre or account cell opens that cell's look-up instead of leaving (and saving) the row.
TEST_F(Windows, EditorInsertAndDownInAnEditedCodeCell)
{
    firm.own(twoIndicators());
    sifKAZALNIK e;
    showActive(e);
    for (int col : {4, 5}) {
        QApplication::setActiveWindow(&e); // back from the look-up window
        e.rs->MoveFirst();
        e.Tabela->setFocus();
        e.Tabela->setCol(col);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "4");
        ASSERT_TRUE(e.Tabela->EditActive()) << col;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QApplication::processEvents();
        auto &lookup = dialogs::Gridt::instance();
        EXPECT_TRUE(lookup.isVisible()) << col;
        EXPECT_EQ(lookup.rs, col == 4 ? e.nalogiList : e.kontiList) << col;
        EXPECT_EQ(e.rs->AbsolutePosition(), 1) << col;
        lookup.Unload();
        QApplication::processEvents();
        e.Tabela->setDataChanged(false);
    }
    // Nothing typed was stored: the account of the first indicator is still 40.
    EXPECT_EQ(dbtest::queryText(firm.fx.path("ZEV.MDB"), "SELECT KONTO FROM KAZALNIKI WHERE AOP='040'"), "40");

    QApplication::setActiveWindow(&e);
    e.Tabela->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(e.Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    e.Tabela->setDataChanged(false);
}

// A user limited to some cost centres ("12…") sees only figures evaluated for them: the window
// evaluates at once instead of showing what another user left in the shared table, a typed
// cost centre of another is refused by name, and without figures of their own (a condition that
// cannot be read) the grid stays hidden and nothing is printed.
TEST_F(Windows, AUserLimitedToSomeCostCentresSeesOnlyTheirFigures)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(storedResults());
    core::user().costCondition = QStringLiteral("nalog like '12%'");
    {
        RUKKazalniki w;
        EXPECT_FALSE(w.Tabela->isHidden());
        EXPECT_EQ(core::NzCurrency(w.rs->Fields("KUMULATIVNO")), vb::Currency::fromDouble(300));
        EXPECT_EQ(core::NzCurrency(w.rs->Fields("PRIMERJAVA")), vb::Currency::fromDouble(0)); // not 21's 100

        const size_t before = prompts.calls().size();
        w.nalog->setEditText(QStringLiteral("21"));
        EXPECT_FALSE(w.posodobi_kazalnike());
        ASSERT_EQ(prompts.calls().size(), before + 1);
        EXPECT_TRUE(prompts.calls().back().text.contains(QStringLiteral("21"))) << prompts.calls().back().text.toStdString();
    }
    core::user().costCondition = QStringLiteral("nosuchcolumn = 1");
    RUKKazalniki w;
    EXPECT_TRUE(w.Tabela->isHidden());
    const size_t before = prompts.calls().size();
    w.TISKAJ();
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
    ASSERT_EQ(prompts.calls().size(), before + 1);
    EXPECT_TRUE(prompts.calls().back().text.contains(QStringLiteral("Posodobi")));
}

// The results in KAZALNIKI are the company's, read by every user: what a limited user evaluates
// stays in that user's window, and the next user without a condition is shown the company's own
// stored figures, never the limited user's as the company's.
TEST_F(Windows, ALimitedUsersEvaluationIsNotStoredAsTheCompanys)
{
    Clock clock(QDate(2012, 5, 15));
    firm.own(storedResults());
    core::user().costCondition = QStringLiteral("nalog like '12%'");
    {
        RUKKazalniki w;
        EXPECT_EQ(core::NzCurrency(w.rs->Fields("KUMULATIVNO")), vb::Currency::fromDouble(300));
        ASSERT_TRUE(w.posodobi_kazalnike());
        EXPECT_EQ(core::NzCurrency(w.rs->Fields("KUMULATIVNO")), vb::Currency::fromDouble(300));
    }
    auto stored = firm.indicators();
    EXPECT_EQ(core::NzCurrency(stored->Fields("KUMULATIVNO")), vb::Currency::fromDouble(999));
    EXPECT_EQ(core::NzCurrency(stored->Fields("PRIMERJAVA")), vb::Currency::fromDouble(999));

    core::user().costCondition.clear();
    RUKKazalniki w;
    EXPECT_FALSE(w.Tabela->isHidden());
    EXPECT_EQ(core::NzCurrency(w.rs->Fields("KUMULATIVNO")), vb::Currency::fromDouble(999));
    // The company's evaluation is stored as before.
    ASSERT_TRUE(w.posodobi_kazalnike());
    EXPECT_EQ(core::NzCurrency(firm.indicators()->Fields("KUMULATIVNO")), vb::Currency::fromDouble(300));
    EXPECT_EQ(core::NzCurrency(firm.indicators()->Fields("PRIMERJAVA")), vb::Currency::fromDouble(100));
}

// An indicator's description typed and its row left while a task of the program holds the own
// database's transaction and lets the user work (a build of the statement showing its progress):
// the row is not written into the task's transaction, where the task's stop would take it away
// with no word. The save is refused in words, the typing stays, and after the task it is stored.
TEST_F(Windows, ARowSavedWhileATaskHoldsTheDatabaseIsKeptFromTheTasksStop)
{
    firm.own(twoIndicators());
    sifKAZALNIK e;
    showActive(e);
    auto stored = [&] {
        return dbtest::queryText(firm.fx.path("ZEV.MDB"), "SELECT OPIS FROM KAZALNIKI WHERE AOP='040'");
    };
    const auto &cn = core::connections().cnZev;
    prompts.clear();
    prompts.answer(ui::vbCancel);
    cn->BeginTrans(); // the task
    {
        const ui::UserYield yielding; // what the user does while the task waits for events
        e.rs->MoveFirst();
        e.Tabela->setFocus();
        e.Tabela->setCol(3);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "Z"); // opens the cell's editor
        QTest::keyClicks(QApplication::focusWidget(), "aloge");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QApplication::processEvents();
    }
    cn->RollbackTrans(); // the task is stopped
    ASSERT_EQ(prompts.calls().size(), 1u) << "the row went into the task's transaction";
    EXPECT_TRUE(prompts.calls()[0].text.startsWith(
        QStringLiteral("Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo programa")))
        << prompts.calls()[0].text.toStdString();
    EXPECT_EQ(stored(), "Kazalnik 040");
    // The typing is still in the row: leaving it now stores it.
    QApplication::setActiveWindow(&e);
    e.Tabela->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(stored(), "Zaloge");
}

TEST_F(Windows, ADefinitionSavedDuringTheEvaluationIsRefusedInItsWordsAndTheEvaluationEndsWhole)
{
    // Posodobi; while it lets the user work between its figures, the user changes the name of the
    // first indicator in Definicija kazalnikov and leaves the row.
    Clock clock(QDate(2012, 5, 15));
    firm.own(twoIndicators());
    sifKAZALNIK e;
    showActive(e);
    RUKKazalniki w;
    showActive(w);
    struct Saving : CountingLedger {
        sifKAZALNIK *editor = nullptr;
        std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date to) override
        {
            if (count == 1) {
                const ui::UserYield yielding; // the user's keys between the evaluation's steps
                QApplication::setActiveWindow(editor);
                editor->rs->MoveFirst();
                editor->Tabela->setFocus();
                editor->Tabela->setCol(3);
                QApplication::processEvents();
                QTest::keyClicks(QApplication::focusWidget(), "Z");
                QTest::keyClicks(QApplication::focusWidget(), "aloge");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QApplication::processEvents();
            }
            return CountingLedger::open(sql, to);
        }
    } q;
    q.editor = &e;
    w.ledger = &q;
    prompts.clear();
    prompts.allowUnusedAnswers();
    prompts.answer(ui::vbOK);
    ASSERT_TRUE(w.posodobi_kazalnike()) << prompts.texts().join('\n').toStdString();
    ASSERT_GE(q.count, 2);
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.calls()[0].style & 0xF, ui::vbOKOnly);
    EXPECT_TRUE(prompts.calls()[0].text.startsWith(
        QStringLiteral("Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo programa")))
        << prompts.calls()[0].text.toStdString();
    EXPECT_FALSE(prompts.calls()[0].text.contains(QStringLiteral("drug uporabnik")));
    // Both indicators hold the evaluated period; the definition was not stored meanwhile.
    const QString file = firm.fx.path("ZEV.MDB");
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(AOP || ':' || AKTUALEN || ':' || KUMULATIVNO) FROM "
                                      "(SELECT * FROM KAZALNIKI ORDER BY AOP)"),
              "040:-1:300,050:-1:0");
    EXPECT_EQ(dbtest::queryText(file, "SELECT OPIS FROM KAZALNIKI WHERE AOP='040'"), "Kazalnik 040");
}

TEST_F(Windows, AnEvaluationThatFailsHalfWayStoresNothingOfIt)
{
    // The results of the year are stored; the half year is asked for, and the ledger fails while
    // the second indicator is computed: the stored rows stay the year's, none the half year's.
    Clock clock(QDate(2012, 5, 15));
    firm.own(twoIndicators()
             + "UPDATE KAZALNIKI SET KUMULATIVNO=999, PRIMERJAVA=999, NADAN=0, DATUMOD='2012-01-01',"
               " DATUMDO='2012-12-31', DATUMODP='2011-01-01', DATUMDOP='2011-12-31', AKTUALEN=-1;");
    const QString file = firm.fx.path("ZEV.MDB");
    const auto stored = [&] {
        return dbtest::queryText(file, "SELECT group_concat(AOP || ':' || KUMULATIVNO || ':' || DATUMDO) FROM "
                                       "(SELECT * FROM KAZALNIKI ORDER BY AOP)");
    };
    const QString before = stored();
    RUKKazalniki w;
    showActive(w);
    w.datumod->setMaskedText(QStringLiteral("01.01.2012"));
    w.datumdo->setMaskedText(QStringLiteral("30.06.2012"));
    CountingLedger q;
    q.failAt = 4; // the first query of the second indicator
    w.ledger = &q;
    prompts.clear();
    prompts.allowUnusedAnswers();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(w.posodobi_kazalnike());
    ASSERT_GE(q.count, 4);
    EXPECT_EQ(stored(), before);
    // The window shows the stored rows again.
    ASSERT_TRUE(w.rs && !w.rs->EOF());
    w.rs->MoveFirst();
    EXPECT_EQ(core::NzString(w.rs->Fields(QStringLiteral("KUMULATIVNO"))), QStringLiteral("999"));
}
