// The open items of customers and suppliers on the demo firm, against plain SQL.
#include "ledger_reports/openitems.h"
#include "ledgerfixture.h"
#include "support/captioncheck.h"
#include "support/pdfprinters.h"
#include "support/testprompter.h"

#include "dialogs/adofind.h"
#include "dialogs/frmtisk.h"
#include "dialogs/targets.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>

#include <cmath>

using ledger_reports::OpenItemsWindow;
using ledger_reports::Side;

namespace {

// Checks the open-items windows of both sides against sums taken by plain SQL straight from the
// PROMET table. A typical test fixes the clock, adds postings to the demo ledger, opens a window
// and reads its recordset back as open and due amounts per partner and account. The order matters:
// the recordset is already filled when the window's constructor returns, so the date and the
// postings must be in place before it. Other tests go on from the summary to a partner's
// documents, the print dialog, the find dialog and the refusal of a limited user.
struct Amounts {
    double open = 0;
    // The part of the open amount already payable on the test's date. It turns negative when
    // payments outweigh the invoices that are due, as for a lone payment of 30, which is -30 open
    // and -30 due.
    double due = 0;
    bool operator==(const Amounts &o) const
    {
        // Sums of doubles from two different queries may differ in the last digits, so amounts
        // less than half a cent apart are equal: 100.004 matches 100.00, while 100.01 does not.
        return std::abs(open - o.open) < 0.005 && std::abs(due - o.due) < 0.005;
    }
};

class OpenItemsTest : public ledgertest::LedgerTest {
protected:
    // Replaces the program's clock, from which the window takes the day that splits due from not
    // yet due. Call it before constructing the window.
    void setToday(QDate d) { vb::setClockForTesting(QDateTime(d, QTime(9, 0))); }

    // Partner and account -> open and due amounts, as the window shows them (display filter on).
    static QMap<QString, Amounts> shown(db::Recordset &rs)
    {
        QMap<QString, Amounts> out;
        // An empty result has no first row to move to, so it gives an empty map.
        if (rs.EOF() && rs.BOF())
            return out;
        // Walks the window's own recordset, not a copy, and leaves it past the last row; a test
        // that needs a current row afterwards must move again.
        rs.MoveFirst();
        while (!rs.EOF()) {
            // The same "partner/account" key that expected() builds in SQL, such as "ZZ1/1200". A
            // partner with postings on two accounts has two entries.
            const QString key = rs.Fields("idepa").Value().toString() + "/" + rs.Fields("konto").Value().toString();
            out[key] = Amounts{vb::CDbl(rs.Fields("ssaldo").Value()), vb::CDbl(rs.Fields("SZAPADLO").Value())};
            rs.MoveNext();
        }
        return out;
    }

    // The same by plain SQL on the ledger.
    QMap<QString, Amounts> expected(Side side, QDate today) const
    {
        // Due dates are stored as ISO text, so the day is written the same way and the comparison
        // as text orders like dates.
        const QString t = today.toString(Qt::ISODate);
        // The sign follows the side: customers owe debit minus credit, suppliers are owed credit
        // minus debit. An invoice with a due date after today adds 0 to the due sum. A posting
        // without a due date falls into the ELSE branch, because a comparison with NULL is not
        // true, and so counts as due at once. The percent sign in '12%' survives arg(), since no
        // digit follows it.
        const QString q = side == Side::Customers
                              ? "SELECT idepa || '/' || konto || '|' || SUM(sitdebet-sitkredit) || '|' || "
                                "SUM(CASE WHEN sitdebet>0 AND valuta>'%1' THEN 0 ELSE sitdebet-sitkredit END) FROM PROMET "
                                "WHERE konto LIKE '12%' GROUP BY idepa, konto"
                              : "SELECT idepa || '/' || konto || '|' || SUM(sitkredit-sitdebet) || '|' || "
                                "SUM(CASE WHEN sitkredit>0 AND valuta>'%1' THEN 0 ELSE sitkredit-sitdebet END) FROM PROMET "
                                "WHERE konto LIKE '22%' GROUP BY idepa, konto";
        QMap<QString, Amounts> out;
        // A row comes back as one text, for example "ZZ1/1200|100.0|0", and is taken apart at the
        // bars.
        for (const QString &row : column(q.arg(t))) {
            const QStringList p = row.split('|');
            const Amounts a{p[1].toDouble(), p[2].toDouble()};
            // Repeats the window's display filter, "ssaldo > 0 or szapadlo > 0". The limit of
            // 0.004 instead of 0 keeps the rounding residue of a settled balance from looking like
            // an open amount.
            if (a.open > 0.004 || a.due > 0.004)
                out[p[0]] = a;
        }
        return out;
    }

    // Adds one posting to the ledger with a fixed document date. An empty valuta is written as
    // NULL, the way the tests book payments, and a quote in the partner code is doubled.
    void insertPosting(const QString &idepa, const QString &konto, double debit, double credit, const QString &valuta,
                       const QString &stevdok)
    {
        // The three texts are filled in by a single arg() call, so a percent sign inside one of
        // them is not taken for a placeholder; the calls after it fill %4 to %6 in turn.
        sql(QString("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status) VALUES "
                    "('%1', '%2', '2025-05-01', %3, %4, %5, '%6', '')")
                .arg(konto, QString(idepa).replace("'", "''"), valuta.isEmpty() ? "NULL" : "'" + valuta + "'")
                .arg(debit)
                .arg(credit)
                .arg(stevdok));
    }
};

} // namespace

// Pins both query texts character by character, so a change of spacing or letter case fails here
// as well as a change of meaning.
TEST_F(OpenItemsTest, QueryTexts)
{
    // A day and month of different lengths show that the date goes into the query without leading
    // zeros, as 31.3.2012.
    const vb::Date d = vb::DateSerial(2012, 3, 31);
    // The inner SHAPE groups the postings by partner and account; the outer one appends the
    // partner's name and the count of documents whose balance is not zero.
    EXPECT_EQ(ledger_reports::openItemsQuery(Side::Customers, d),
              "SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitdebet>0 and valuta>datevalue('31.3.2012'),0,"
              "SITDEBET-SITKREDIT) AS ZAPADLO, sitdebet-sitkredit as saldo from promet where konto like '12%'} as rs"
              " COMPUTE rs, min(rs.dur) as sdur,max(rs.valuta) as svaluta,any(rs.stevdok) as sstevdok, any(rs.strm) as "
              "sstrm, max(rs.stevrac) as sstevrac,sum(rs.sitdebet) as znesek,SUM(RS.ZAPADLO) AS SZAPADLO,"
              "sum(rs.sitkredit) as ssitkredit, sum(rs.saldo) as ssaldo, any(rs.idepa) as idepa BY idp,konto) as rscom"
              " APPEND ({select idepa,naziv from partner} relate idepa to idepa) as rsap, any(rsap.naziv) as naziv"
              ", ({select idepa, konto, sum(iif(odprto<>0,1,0)) as racunov from (select idepa, konto, stevdok, "
              "sum(sitdebet-sitkredit) as odprto from promet where konto like '12%' group by idepa, konto, stevdok) "
              "group by idepa, konto} relate idp to idepa, konto to konto) as rsrac, any(rsrac.racunov) as RACUNOV");
    // For one partner the grouping is by account and document number instead, the supplier signs
    // are reversed, and the quote in O'B is doubled inside the literal.
    EXPECT_EQ(ledger_reports::partnerItemsQuery(Side::Suppliers, d, "O'B"),
              "SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitkredit>0 and valuta>datevalue('31.3.2012'),0,"
              "SITkredit-SITdebet) AS ZAPADLO, sitkredit-sitdebet as saldo from promet where IDEPA='O''B' AND konto "
              "like '22%'} as rs COMPUTE rs, min(rs.dur) as DATUM,max(rs.valuta) as svaluta,any(rs.stevdok) as "
              "sstevdok, any(rs.strm) as sstrm, max(rs.stevrac) as sstevrac,ANY(RS.strm)AS STM, sum(rs.sitkredit) as "
              "znesek,SUM(RS.ZAPADLO) AS SZAPADLO,sum(rs.sitkredit) as ssitkredit, sum(rs.saldo) as ssaldo, "
              "any(rs.idepa) as idepa BY konto,STEVDOK) as rscom APPEND ({select idepa,naziv from partner} relate "
              "idepa to idepa) as rsap, any(rsap.naziv) as naziv");
}

TEST_F(OpenItemsTest, SummaryEqualsTheLedgerOnBothSides)
{
    // The ledger is the same on both days, so only the split between due and not yet due can move.
    for (const QDate today : {QDate(2025, 3, 31), QDate(2025, 9, 15)}) {
        setToday(today);
        for (const Side side : {Side::Customers, Side::Suppliers}) {
            QPointer<OpenItemsWindow> w = new OpenItemsWindow(side);
            ASSERT_TRUE(w->rs);
            EXPECT_EQ(w->rs->Filter().toString(), "ssaldo > 0 or szapadlo > 0");
            EXPECT_EQ(w->rs->Sort(), "NAZIV");
            const auto got = shown(*w->rs);
            const auto want = expected(side, today);
            // Guards against a comparison that would pass because hardly any partner is left to
            // compare.
            EXPECT_GT(want.size(), 5);
            // Both maps are sorted by key, so the window's order by name plays no part. Comparing
            // the keys first also catches a row that only the window has, which the loop below
            // would miss.
            EXPECT_EQ(got.keys(), want.keys()) << today.toString().toStdString();
            for (auto it = want.begin(); it != want.end(); ++it)
                EXPECT_TRUE(got.value(it.key()) == it.value()) << it.key().toStdString();
            delete w;
        }
    }
}

// "RAČUNOV" counts the partner's documents on the account with an open amount (the rows its
// documents window lists), checked against the ledger counted by plain SQL on both sides. One
// partner of the fixture has an invoice paid under its own number (not counted), an invoice
// paid in part, and a payment booked under a number of its own (counted, as it stays open).
TEST_F(OpenItemsTest, InvoiceCountOfEachRowAgreesWithTheLedger)
{
    // R1 comes to 100 - 100 = 0 and is not counted. R2 keeps 80 - 30 = 50 open, P7 is a payment
    // standing alone at -10, and R3 is unpaid at 55, which makes three.
    insertPosting("ZZ9", "1200", 100, 0, "2025-06-01", "R1");
    insertPosting("ZZ9", "1200", 0, 100, "", "R1");
    insertPosting("ZZ9", "1200", 80, 0, "2025-06-01", "R2");
    insertPosting("ZZ9", "1200", 0, 30, "", "R2");
    insertPosting("ZZ9", "1200", 0, 10, "", "P7");
    insertPosting("ZZ9", "1200", 55, 0, "2025-06-01", "R3");
    for (const Side side : {Side::Customers, Side::Suppliers}) {
        SCOPED_TRACE(side == Side::Customers ? "customers" : "suppliers");
        const QString balance = side == Side::Customers ? "sitdebet-sitkredit" : "sitkredit-sitdebet";
        const QString accounts = side == Side::Customers ? "12%" : "22%";
        QMap<QString, QString> want;
        // IFNULL is needed because joining NULL to a text gives NULL in SQL, which would lose the
        // whole row. The balance is rounded to cents before the test for zero, so a residue of
        // floating point does not count as an open document.
        for (const QString &row :
             column(QString("SELECT IFNULL(idepa, '') || '/' || konto || '|' || COUNT(*) FROM (SELECT idepa, konto, "
                            "stevdok, SUM(%1) AS s FROM PROMET WHERE konto LIKE '%2' GROUP BY idepa, konto, stevdok) "
                            "WHERE ROUND(s, 2) <> 0 GROUP BY idepa, konto")
                        .arg(balance, accounts))) {
            const QStringList p = row.split('|');
            want[p[0]] = p[1];
        }
        QPointer<OpenItemsWindow> w = new OpenItemsWindow(side);
        ASSERT_TRUE(w->rs);
        // The column is reached by its position, so its caption is checked first; moving a column
        // in the grid would otherwise compare the wrong values.
        grid::Column &count = w->Tabela->Columns(6);
        EXPECT_EQ(count.Caption(), QString::fromUtf8("RAČUNOV"));
        const long rows = w->rs->RecordCount();
        ASSERT_GT(rows, 5);
        int withInvoices = 0;
        // Grid rows are numbered from 1. The loop goes over the window's rows and not over the SQL
        // result, because that also holds partners whose balance the display filter hides.
        for (long pos = 1; pos <= rows; ++pos) {
            const QString key = w->Tabela->Columns(0).textAt(pos) + "/" + w->Tabela->Columns(1).textAt(pos);
            EXPECT_EQ(count.textAt(pos), want.value(key, "0")) << key.toStdString();
            withInvoices += want.contains(key);
        }
        // Without this the loop could pass on rows that all show "0" and have no counterpart in
        // the ledger.
        EXPECT_GT(withInvoices, 5);
        if (side == Side::Customers)
            EXPECT_EQ(want.value("ZZ9/1200"), "3");
        delete w;
    }
}

TEST_F(OpenItemsTest, DueOnItsDueDateNotBefore)
{
    // The same invoice mirrored: a debit on the customer account and a credit on the supplier
    // account, both open at 100.
    sql("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status) VALUES "
        "('1200', 'ZZ1', '2025-05-01', '2025-05-20', 100, 0, 'R1', ''),"
        "('2200', 'ZZ1', '2025-05-01', '2025-05-20', 0, 100, 'D1', '')");
    // The query holds back only due dates later than today. On 20 May the date 2025-05-20 is not
    // later, so 100 is due; on 19 May it is, so 0 is due while the row stays visible through its
    // open 100.
    for (const auto &[today, due] : {std::pair{QDate(2025, 5, 20), 100.0}, std::pair{QDate(2025, 5, 19), 0.0}}) {
        setToday(today);
        for (const Side side : {Side::Customers, Side::Suppliers}) {
            QPointer<OpenItemsWindow> w = new OpenItemsWindow(side);
            const auto got = shown(*w->rs);
            const QString key = side == Side::Customers ? "ZZ1/1200" : "ZZ1/2200";
            ASSERT_TRUE(got.contains(key));
            EXPECT_DOUBLE_EQ(got[key].open, 100.0);
            EXPECT_DOUBLE_EQ(got[key].due, due) << today.toString().toStdString();
            delete w;
        }
    }
}

TEST_F(OpenItemsTest, AdvanceToSupplierShowsOnlyAmongItsDocuments)
{
    setToday(QDate(2025, 5, 12));
    // An advance is a debit on a supplier account, so its balance is 0 - 50 = -50, and with no due
    // date the due sum is -50 too. Neither is above zero, so the summary filter drops the partner.
    sql("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status) VALUES "
        "('2200', 'ZZ2', '2025-05-01', NULL, 50, 0, 'AV1', '')");
    QPointer<OpenItemsWindow> z = new OpenItemsWindow(Side::Suppliers);
    EXPECT_FALSE(shown(*z->rs).contains("ZZ2/2200"));
    delete z;
    // Given a partner code, the window lists that partner's documents, and its filter asks only
    // for a balance other than zero, so the negative one shows.
    QPointer<OpenItemsWindow> a = new OpenItemsWindow(Side::Suppliers, "ZZ2", "x");
    ASSERT_FALSE(a->rs->EOF());
    EXPECT_EQ(a->rs->Filter().toString(), "ssaldo<>0");
    EXPECT_DOUBLE_EQ(vb::CDbl(a->rs->Fields("SSALDO").Value()), -50.0);
    delete a;
}

TEST_F(OpenItemsTest, DocumentsOfAPartnerWithAQuoteInItsCode)
{
    setToday(QDate(2025, 5, 12));
    // Names live in the partner database and postings in the ledger; the title checked below needs
    // both.
    sql(dir.file("PARTNER.MDB"), "INSERT INTO PARTNER (idepa, naziv) VALUES ('O''B', 'O''Brien d.o.o.')");
    sql("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status) VALUES "
        "('1200', 'O''B', '2025-04-01', '2025-04-30', 200, 0, 'R1', ''),"
        "('1200', 'O''B', '2025-04-20', NULL, 0, 200, 'R1', ''),"
        "('1200', 'O''B', '2025-04-02', '2025-06-30', 80, 0, 'R2', ''),"
        "('1200', 'O''B', '2025-04-25', NULL, 0, 30, 'PL1', '')");
    QPointer<OpenItemsWindow> z = new OpenItemsWindow(Side::Customers);
    z->show();
    // The summary row of the partner, then its documents.
    ASSERT_TRUE(z->rs->RecordCount() > 0);
    // In ADO a search starts at the current row, so the recordset goes back to the first one
    // before Find.
    z->rs->MoveFirst();
    z->rs->Find("idepa = 'O''B'");
    ASSERT_FALSE(z->rs->EOF());
    // Opens the documents of the partner in the current row, which is why Find must have succeeded
    // first.
    z->postavke();
    QPointer<OpenItemsWindow> a = z->documents();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->objectName(), "sifKUPA");
    EXPECT_EQ(a->windowTitle(), "ODPRTE POSTAVKE ZA KUPCA: O'B O'Brien d.o.o.");
    QStringList docs;
    a->rs->MoveFirst();
    while (!a->rs->EOF()) {
        docs << a->rs->Fields("STEVDOK").Value().toString() + "=" +
                    QString::number(vb::CDbl(a->rs->Fields("SSALDO").Value())) + "/" +
                    QString::number(vb::CDbl(a->rs->Fields("SZAPADLO").Value()));
        a->rs->MoveNext();
    }
    // Sorted so that the test does not depend on the order in which the window lists the
    // documents.
    docs.sort();
    // R1 is settled, 200 - 200 = 0, and filtered out. PL1 is a payment without a due date, so its
    // -30 is also due. R2 is open at 80 but falls due on 30 June, after the test's 12 May, so 0 is
    // due.
    EXPECT_EQ(docs, QStringList({"PL1=-30/-30", "R2=80/0"}));
    delete a;
    delete z;
}

// The documents of a partner show their dates and sums whole, and their column heads.
TEST_F(OpenItemsTest, DocumentColumnsShowDatesAndSumsWhole)
{
    setToday(QDate(2025, 5, 12));
    sql(dir.file("PARTNER.MDB"), "INSERT INTO PARTNER (idepa, naziv) VALUES ('K1', 'Kupec d.o.o.')");
    // A sum in the millions, two-digit days and months and a long document number ask for wide
    // columns.
    sql("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status) VALUES "
        "('1200', 'K1', '2025-12-28', '2025-12-31', 1234567.89, 0, 'R2025-000123', '')");
    QPointer<OpenItemsWindow> z = new OpenItemsWindow(Side::Customers);
    z->show();
    z->rs->MoveFirst();
    z->rs->Find("idepa = 'K1'");
    ASSERT_FALSE(z->rs->EOF());
    z->Gumbi->click(*z->Gumbi->buttonByDescription("Postavke"));
    QPointer<OpenItemsWindow> a = z->documents();
    ASSERT_TRUE(a);
    // Lets the pending layout and paint events run before the widths are measured.
    QApplication::processEvents();
    // An empty grid has no clipped cells either, so the checks below mean something only with a
    // row present.
    ASSERT_GT(a->Tabela->model()->rowCount(), 0);
    EXPECT_EQ(testsupport::clippedCells(a->Tabela), QStringList());
    EXPECT_EQ(testsupport::clippedTexts(a), QStringList());
    delete a;
    delete z;
}

TEST_F(OpenItemsTest, NothingIsWrittenToTheLedger)
{
    setToday(QDate(2025, 5, 12));
    // The row count and both sums stand in for the ledger's content; an added, deleted or changed
    // amount would show in them.
    const QStringList before = column("SELECT COUNT(*) || '/' || SUM(sitdebet) || '/' || SUM(sitkredit) FROM PROMET");
    QPointer<OpenItemsWindow> w = new OpenItemsWindow(Side::Customers);
    w->show();
    EXPECT_FALSE(w->Tabela->AllowUpdate());
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Brisanje"));
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Novi"));
    // Even a deletion through the recordset reaches no table.
    w->rs->MoveFirst();
    // The recordset may accept the deletion or raise an error; both are fine here, as only the
    // ledger is compared afterwards.
    try {
        w->rs->Delete();
    } catch (const vb::Error &) {
    }
    EXPECT_EQ(column("SELECT COUNT(*) || '/' || SUM(sitdebet) || '/' || SUM(sitkredit) FROM PROMET"), before);

    // The editing switch keeps its looks.
    w->Citapise();
    // Citapise leaves the window read-only: the flag, the menu tick and the grid must agree on
    // that.
    EXPECT_FALSE(w->editing);
    EXPECT_FALSE(w->mnuvnos->isChecked());
    EXPECT_FALSE(w->Tabela->AllowUpdate());
    delete w;
}

TEST_F(OpenItemsTest, PrintTitleCarriesTheDisplayCondition)
{
    setToday(QDate(2025, 5, 12));
    QPointer<OpenItemsWindow> w = new OpenItemsWindow(Side::Customers);
    w->show();
    w->Gumbi->click(*w->Gumbi->buttonByDescription("Tiskanje"));
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    // The title is the window's caption, four spaces and the recordset's filter, so the printout
    // tells which rows it leaves out.
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov(), "ODPRTE POSTAVKE KUPCEV    ssaldo > 0 or szapadlo > 0");
    // The dialog prints from a recordset handed over through the shared print targets. It must
    // carry the window's filter and sorting, or the paper would differ from the screen.
    const auto printed = dialogs::printTargets().printRecordset;
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->Filter().toString(), "ssaldo > 0 or szapadlo > 0");
    EXPECT_EQ(printed->Sort(), "NAZIV");
    EXPECT_EQ(printed->RecordCount(), w->rs->RecordCount());
    // The dialog is a single shared instance, and another test expects it not to be loaded, so it
    // is closed here.
    dialogs::frmTISK::instance()->close();
    delete w;
}

TEST_F(OpenItemsTest, PostavkeWithoutAPartnerDoesNothing)
{
    setToday(QDate(2025, 5, 12));
    // Leaves the customers' side without a single posting, so the summary is empty.
    sql("DELETE FROM PROMET WHERE konto LIKE '12%'");
    QPointer<OpenItemsWindow> w = new OpenItemsWindow(Side::Customers);
    EXPECT_TRUE(w->rs->EOF());
    // With no rows the window sets no display filter; the value may be no text at all or an empty
    // one.
    EXPECT_FALSE(w->rs->Filter().isString() && !w->rs->Filter().toString().isEmpty());
    w->postavke();
    EXPECT_FALSE(w->documents());
    delete w;
}

TEST_F(OpenItemsTest, DocumentsWindowStaysUnderItsOwnDialogsAndClosesOtherwise)
{
    setToday(QDate(2025, 5, 12));
    QPointer<OpenItemsWindow> z = new OpenItemsWindow(Side::Customers);
    z->show();
    z->rs->MoveFirst();
    z->postavke();
    QPointer<OpenItemsWindow> a = z->documents();
    ASSERT_TRUE(a);
    QApplication::setActiveWindow(a);
    QApplication::processEvents();
    a->Tabela->setCol(2);
    a->Najdi();
    ASSERT_TRUE(dialogs::ADOFind::isLoaded());
    // The focus leaves the documents window for the find dialog it opened itself, which must not
    // close it.
    QApplication::setActiveWindow(&dialogs::ADOFind::instance());
    QApplication::processEvents();
    EXPECT_FALSE(a.isNull());
    // Focus on the summary window is a real departure: the documents window closes and takes its
    // find dialog with it.
    QApplication::setActiveWindow(z);
    // The pointer turns null only when the window object is destroyed, so the events get a second
    // round after the one that handles the change of focus.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(dialogs::ADOFind::isLoaded());
    delete z;
}

// A user limited to the trade centres ("nalog like '4%'") is not shown partners' open items: a
// partner's balance summed over the postings of those centres alone (the payments carry none)
// would look whole and be wrong. The window says so in words, stays empty and prints nothing;
// the director's list holds every partner.
TEST_F(OpenItemsTest, ALimitedUserIsToldOpenItemsBelongToNoCostCentre)
{
    setToday(QDate(2025, 9, 15));
    auto posting = [this](const char *idepa, double debit, const char *strm, const char *stevdok) {
        sql(QString("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status, strm) VALUES "
                    "('1200', '%1', '2025-05-01', '2025-06-01', %2, 0, '%3', '', '%4')")
                .arg(idepa)
                .arg(debit)
                .arg(stevdok, strm));
    };
    // Only the first posting lies on a centre beginning with 4. A partial sum for ZZ8 would show
    // 1234.56 instead of 9012.33, and ZZ7 would vanish.
    posting("ZZ8", 1234.56, "41001", "R41");
    posting("ZZ8", 7777.77, "11001", "R11");
    posting("ZZ7", 8888.88, "12001", "R12");
    ui::TestPrompter prompts;
    {
        QPointer<OpenItemsWindow> w = new OpenItemsWindow(Side::Customers);
        w->show();
        ASSERT_TRUE(w->rs);
        EXPECT_TRUE(shown(*w->rs).contains("ZZ8/1200"));
        EXPECT_TRUE(shown(*w->rs).contains("ZZ7/1200"));
        delete w;
    }
    // The unlimited user sees both partners without any message, so the box counted below comes
    // from the limit alone.
    EXPECT_TRUE(prompts.calls().empty());
    for (const auto side : {Side::Customers, Side::Suppliers}) {
        core::user().costCondition = QStringLiteral("nalog like '4%'");
        // The answer is queued before the window is built, so that it is ready whenever the
        // message box comes up.
        prompts.answer(ui::vbOK);
        QPointer<OpenItemsWindow> w = new OpenItemsWindow(side);
        w->show();
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8("ne pripadajo stroškovnim mestom")))
            << prompts.last().text.toStdString();
        // There is no recordset at all, not an empty one, so the print button must cope with that
        // and open no dialog.
        EXPECT_FALSE(w->rs);
        w->Gumbi->click(*w->Gumbi->buttonByDescription("Tiskanje"));
        EXPECT_FALSE(dialogs::frmTISK::isLoaded());
        delete w;
        // Forgets the first side's message, so that exactly one is counted for the second side
        // too.
        prompts.clear();
    }
}
