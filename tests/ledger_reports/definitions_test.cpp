// The report definitions of the ledger reports run on the demo firm to PDF and read back.
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/reportpdf.h"

#include <QRegularExpression>

using namespace ledger_reports;

namespace {

using testsupport::money;

// Prints ledger reports to PDF and checks the text read back against headings and sums worked out
// in SQL on the same demo tables. A test fills an input, a build function turns it into a request,
// and toPdf hands that to the report printer and returns the text of the pages. Expected amounts
// go through sqlSum and money, so they are compared as text in printed form. The printer dialog,
// the temporary folder and the database come from the fixture, and printing needs the hand-over to
// come first.
class DefinitionsTest : public ledgertest::PrintingLedgerTest {
protected:
    // Runs the request's first definition (or the one of that file) to PDF; the text of all pages.
    QString toPdf(const Request &r, const QString &file = {})
    {
        handOver(r);
        // Cuts a file name at its first dot, so "POR_x.rpt" would give "POR_x"; without a file the
        // request's own name is used.
        const QString name = (file.isEmpty() ? r.name : file.section('.', 0, 0));
        // Runs with the same name share one path, so the text has to be read here before a later
        // run replaces the PDF.
        const QString pdf = dir.file(name + ".pdf");
        testsupport::printShownReportToPdf(prompter, file, pdf, name, QStringLiteral("ledger-reports-pdf"));
        return testsupport::pdfText(pdf);
    }
    // An empty result or a NULL sum becomes 0, which is why several tests assert a nonzero figure
    // before looking for it in the text.
    double sqlSum(const QString &q) const { return column(q).value(0).toDouble(); }
};

} // namespace

TEST_F(DefinitionsTest, BalanceListOfOpenItems)
{
    SalodprteInput in;
    in.datumdo = "30.06.2025";
    // This is the text of an untouched date field, so the list has no starting day.
    in.datumod = "  .  .    ";
    in.konto = "1200";
    const QString text = toPdf(buildSalodprte(in));
    EXPECT_TRUE(text.contains("Saldolista odprtih postavk"));
    EXPECT_TRUE(text.contains("Stanje na dan: 30.06.2025")) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains("Konto: 1200"));
    // ifnull keeps postings whose status is NULL, which a bare <> would drop. Rounding in HAVING
    // leaves out partners whose balance is a mere floating-point remainder.
    const double total = sqlSum("SELECT SUM(s) FROM (SELECT SUM(sitdebet-sitkredit) AS s FROM PROMET WHERE "
                                "ifnull(status,'')<>'S' AND dur<='2025-06-30' AND konto LIKE '1200%' GROUP BY idepa "
                                "HAVING round(SUM(sitdebet-sitkredit),2)<>0)");
    EXPECT_TRUE(text.contains(money(total))) << money(total).toStdString() << "\n" << text.right(800).toStdString();
    // "Zapadlo: DA" beside each partner whose items fell due before the day.
    const QStringList late = column("SELECT idepa FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND "
                                    "konto LIKE '1200%' GROUP BY idepa HAVING round(SUM(sitdebet-sitkredit),2)<>0 AND "
                                    "MAX(ifnull(valuta,'1900-01-01')) < '2025-06-30' ORDER BY idepa");
    // With no late partner, both comparisons below would hold for a printout without a single
    // mark.
    ASSERT_FALSE(late.isEmpty());
    EXPECT_EQ(text.count("Zapadlo: DA"), late.size());
    // The multiline option ties ^ and $ to single lines; the capture is the partner code that
    // starts a marked line.
    static const QRegularExpression marked("^(\\S+) .*Zapadlo: DA$", QRegularExpression::MultilineOption);
    QStringList shown;
    for (auto it = marked.globalMatch(text); it.hasNext();)
        shown << it.next().captured(1);
    // The count above cannot tell which partners are marked; this compares their codes and their
    // order as well.
    EXPECT_EQ(shown, late);
}

TEST_F(DefinitionsTest, OpenItemsByInvoice)
{
    OdprteInput in;
    in.datumdo = "30.06.2025";
    in.primerjavado = in.mindur = in.maxdur = in.minval = "  .  .    ";
    in.konto = "1200";
    in.kontoLabel = "Kupci";
    const QString text = toPdf(buildOdprte(in));
    EXPECT_TRUE(text.contains("Odprte postavke po računih"));
    EXPECT_TRUE(text.contains("Stanje na dan: 30.06.2025"));
    // Grouped by partner and document number, because two partners may use the same number. Open
    // invoices of 100 and -40 add 60 through two rows.
    const double total = sqlSum("SELECT SUM(s) FROM (SELECT SUM(sitdebet-sitkredit) AS s FROM PROMET WHERE "
                                "ifnull(status,'')<>'S' AND dur<='2025-06-30' AND konto LIKE '1200%' GROUP BY idepa, "
                                "stevdok HAVING round(SUM(sitdebet-sitkredit),2)<>0)");
    EXPECT_TRUE(text.contains(money(total))) << money(total).toStdString() << "\n" << text.right(800).toStdString();

    // Each partner on a page of its own: as many pages as partners, the title on each.
    const QStringList partners = column("SELECT idepa FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND "
                                        "konto LIKE '1200%' GROUP BY idepa HAVING round(SUM(sitdebet-sitkredit),2)<>0");
    // With a single partner the next check could not hold, since one title is not fewer than one
    // partner.
    ASSERT_GT(partners.size(), 1);
    EXPECT_LT(text.count("Odprte postavke po računih"), partners.size());
    in.pageEachPartner = true;
    const QString paged = toPdf(buildOdprte(in));
    // The PDF text has a form feed for each page, so counting them counts pages.
    EXPECT_EQ(paged.count('\f'), partners.size());
    EXPECT_EQ(paged.count("Odprte postavke po računih"), partners.size());
    // The grand total must fit on the last partner's page, as the page count above leaves no room
    // for another.
    EXPECT_TRUE(paged.contains(money(total)));
    // The same input serves all the runs, so a switch is put back before the next one is tried.
    in.pageEachPartner = false;
    // Without the item lines: the partners' sums and the grand total only.
    in.withoutItems = true;
    const QString sums = toPdf(buildOdprte(in));
    EXPECT_TRUE(sums.contains(money(total))) << sums.toStdString();
    EXPECT_EQ(sums.count("Skupaj partner"), partners.size());
    EXPECT_FALSE(sums.contains("25-0000")) << sums.toStdString();
    in.withoutItems = false;

    // With a comparison day: each open invoice's balance on that day beside it, summed.
    in.primerjavado = "31.03.2025";
    const QString compared = toPdf(buildOdprte(in));
    EXPECT_TRUE(compared.contains("Primerjalno stanje na dan: 31.03.2025"));
    // Takes the invoices open on 30.06. and joins their balances of 31.03. An invoice of 500 from
    // February with 200 paid in May is open at 300 but adds 500 here. One first posted after March
    // has no match and adds nothing, and one settled by June is left out.
    const double then = sqlSum(
        "SELECT SUM(c.s) FROM (SELECT idepa, stevdok FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND "
        "konto LIKE '1200%' AND idepa IN (SELECT idepa FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND "
        "konto LIKE '1200%' GROUP BY idepa HAVING round(SUM(sitdebet-sitkredit),2)<>0) GROUP BY idepa, stevdok "
        "HAVING round(SUM(sitdebet-sitkredit),2)<>0) o JOIN (SELECT idepa, stevdok, SUM(sitdebet-sitkredit) AS s FROM PROMET "
        "WHERE ifnull(status,'')<>'S' AND dur<='2025-03-31' AND konto LIKE '1200%' GROUP BY idepa, stevdok) c "
        "ON c.idepa=o.idepa AND c.stevdok=o.stevdok");
    // A zero sum would prove little, as it could come from an empty query result.
    ASSERT_NE(then, 0);
    EXPECT_TRUE(compared.contains(money(then))) << money(then).toStdString() << "\n" << compared.right(800).toStdString();
    in.primerjavado = "  .  .    ";

    in.samoZapadle = true;
    // Ten days back from 30.06. is 20.06., and the comparison is strict: an invoice due on 19.06.
    // is 11 days late and counts, one due on 20.06. is exactly 10 days late and does not.
    in.dni = "10";
    const QString late = toPdf(buildOdprte(in));
    EXPECT_TRUE(late.contains("Zapadle postavke po računih"));
    EXPECT_TRUE(late.contains("Zapadlost nad: 10 dni"));
    // The invoices due before 20.06.2025 that are still open, summed after the last partner.
    const double overdue = sqlSum(
        "SELECT SUM(s) FROM (SELECT SUM(sitdebet-sitkredit) AS s FROM PROMET WHERE ifnull(status,'')<>'S' AND "
        "dur<='2025-06-30' AND konto LIKE '1200%' AND idepa IN (SELECT idepa FROM PROMET WHERE ifnull(status,'')<>'S' AND "
        "dur<='2025-06-30' AND konto LIKE '1200%' GROUP BY idepa HAVING round(SUM(sitdebet-sitkredit),2)<>0) "
        "GROUP BY idepa, stevdok HAVING round(SUM(sitdebet-sitkredit),2)<>0 AND "
        "MAX(ifnull(valuta,'1900-01-01')) < '2025-06-20')");
    ASSERT_NE(overdue, 0);
    EXPECT_TRUE(late.contains(money(overdue))) << money(overdue).toStdString() << "\n" << late.right(600).toStdString();
    in.pageEachPartner = true;
    const QString latePaged = toPdf(buildOdprte(in));
    // Not every partner has an overdue invoice, so pages are compared with titles rather than with
    // the partner count.
    EXPECT_EQ(latePaged.count('\f'), latePaged.count("Zapadle postavke po računih"));
    // Rules out a single page with a single title, which would satisfy the check above without any
    // page break.
    EXPECT_GT(latePaged.count('\f'), 1);
}

TEST_F(DefinitionsTest, TurnoverBalanceList)
{
    SalprometaInput in;
    in.datumod = "01.01.2025";
    in.datumdo = "30.06.2025";
    in.datumodP = in.datumdoP = "  .  .    ";
    in.konto = "120";
    in.konto2 = "220";
    const QString text = toPdf(buildSalprometa(in));
    EXPECT_TRUE(text.contains("Saldolista prometa kupcev in dobaviteljev"));
    EXPECT_TRUE(text.contains("Obdobje od: 01.01.2025"));
    // Turnover is the plain sum of debits, with no grouping or balance filter, and BETWEEN
    // includes both end days.
    const double debit = sqlSum("SELECT SUM(sitdebet) FROM PROMET WHERE ifnull(status,'')<>'S' AND dur BETWEEN "
                                "'2025-01-01' AND '2025-06-30' AND konto LIKE '120%'");
    EXPECT_TRUE(text.contains(money(debit))) << money(debit).toStdString() << "\n" << text.right(900).toStdString();
    in.onlyWithBalance = true;
    EXPECT_TRUE(toPdf(buildSalprometa(in)).contains("samo partnerji s saldom"));
}

TEST_F(DefinitionsTest, BalanceSheetForm)
{
    const Request r = ledgertest::incomeStatementRequest(false);
    const QString text = toPdf(r);
    EXPECT_TRUE(text.contains("Izkaz poslovnega izida (skrajšan)"));
    EXPECT_TRUE(text.contains("Na dan: 31.12.2025"));
    EXPECT_TRUE(text.contains("Zneski v EUR"));
    const QString result = column("SELECT ZNESEK1 FROM izppost WHERE obrazec='IPI' AND aop='190'").value(0);
    EXPECT_TRUE(text.contains(money(result.toDouble()))) << money(result.toDouble()).toStdString() << text.toStdString();
    // The rows of form "B" are printed (in bold) in place of their ordinary row, once each.
    const QStringList bold = column("SELECT Opis FROM izppost WHERE obrazec='IPI' AND oblika='B'");
    ASSERT_FALSE(bold.isEmpty());
    // A count of 0 means the row is missing, 2 that it was printed twice. This needs descriptions
    // that are not part of any other printed text.
    for (const QString &opis : bold)
        EXPECT_EQ(text.count(opis.trimmed()), 1) << opis.toStdString() << "\n" << text.toStdString();
}

TEST_F(DefinitionsTest, ForeignBalanceAndReferent)
{
    SalodprteInput in;
    in.datumdo = "31.12.2025";
    in.datumod = "  .  .    ";
    in.konto = "12";
    in.skl = "USD";
    const QString text = toPdf(buildSalodprte(in));
    EXPECT_TRUE(text.contains("Saldolista odprtih postavk v tuji valuti"));
    EXPECT_TRUE(text.contains("Valuta: USD"));
    // The foreign amounts are in debet and kredit, unlike the sitdebet and sitkredit summed in the
    // other tests.
    const double foreign = sqlSum("SELECT SUM(debet-kredit) FROM PROMET WHERE tujavaluta='USD' AND konto LIKE '12%' "
                                  "AND ifnull(status,'')<>'S'");
    ASSERT_GT(foreign, 0);
    EXPECT_TRUE(text.contains(money(foreign))) << money(foreign).toStdString() << "\n" << text.toStdString();

    // Open items of the partners whose contract names a referent (one whose customers owe).
    const QStringList open = column("SELECT idepa FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-12-31' AND "
                                    "konto LIKE '12%' GROUP BY idepa HAVING round(SUM(sitdebet-sitkredit),2)<>0");
    QString referent;
    QStringList customers;
    // Rows come sorted by referent, so one referent's partners stand together. If the first has no
    // open partner, referent stays empty and the search goes on; once one is found, the next name
    // ends the loop. Without the sorting, the break could cut off some of the customers.
    for (const QString &row : column(dir.file("PARTNER.MDB"), "SELECT Referent || '|' || idepa FROM POGODBE "
                                                              "WHERE Referent IS NOT NULL ORDER BY Referent, idepa")) {
        const QString who = row.section('|', 0, 0), idepa = row.section('|', 1, 1);
        if (!referent.isEmpty() && who != referent)
            break;
        if (open.contains(idepa)) {
            referent = who;
            customers << idepa;
        }
    }
    ASSERT_FALSE(referent.isEmpty());
    OdprteInput o;
    o.datumdo = "31.12.2025";
    o.primerjavado = o.mindur = o.maxdur = o.minval = "  .  .    ";
    o.konto = "12";
    o.referent = referent;
    const QString byReferent = toPdf(buildOdprte(o));
    EXPECT_TRUE(byReferent.contains("Odprte postavke po računih"));
    // Matches a line starting with a five-digit code, at least three spaces and then text. A
    // number such as "25-0001" fails at the dash, so such invoice lines are not taken for
    // partners.
    static const QRegularExpression partnerLine("^(\\d{5}) {3,}\\S", QRegularExpression::MultilineOption);
    QStringList shown;
    for (auto it = partnerLine.globalMatch(byReferent); it.hasNext();)
        shown << it.next().captured(1);
    // Equal lists mean that no other referent's partner slipped in and that the partners are
    // printed in code order.
    EXPECT_EQ(shown, customers) << byReferent.toStdString();
}
