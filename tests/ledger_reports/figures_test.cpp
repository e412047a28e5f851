// Figures of the open-items and turnover printouts read back from PDF against plain SQL: the
// days overdue counted to the as-of date, the comparison columns only with a comparison date,
// and the invoice-date range applied to the partners as well as to their invoices.
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/reportpdf.h"

#include <QDate>
#include <QRegularExpression>

using namespace ledger_reports;
using testsupport::money;

namespace {

class FiguresTest : public ledgertest::PrintingLedgerTest {
protected:
    QString toPdf(const Request &r)
    {
        handOver(r);
        const QString pdf = dir.file(r.name + ".pdf");
        testsupport::printShownReportToPdf(prompter, {}, pdf, r.name, QStringLiteral("ledger-reports-pdf"));
        return testsupport::pdfText(pdf);
    }
    // The amounts ("1.234,56") of a printed line.
    static int amountsOn(const QString &line)
    {
        static const QRegularExpression amount(QStringLiteral("-?\\d{1,3}(\\.\\d{3})*,\\d\\d"));
        int n = 0;
        for (auto it = amount.globalMatch(line); it.hasNext(); it.next())
            ++n;
        return n;
    }
};

} // namespace

TEST_F(FiguresTest, OverdueDaysCountToTheAsOfDate)
{
    OdprteInput in = ledgertest::customersOpenItems();
    in.samoZapadle = true;
    const QStringList rows = column("SELECT stevdok || '|' || MAX(valuta) FROM PROMET WHERE ifnull(status,'')<>'S' AND "
                                    "dur<='2025-06-30' AND konto LIKE '1200%' GROUP BY idepa, stevdok HAVING "
                                    "round(SUM(sitdebet-sitkredit),2)<>0 AND MAX(valuta) < '2025-06-30' ORDER BY 1 LIMIT 5");
    ASSERT_FALSE(rows.isEmpty());
    const QString text = toPdf(buildOdprte(in));
    for (const QString &row : rows) {
        const QString doc = row.section('|', 0, 0);
        const QDate due = QDate::fromString(row.section('|', 1).left(10), Qt::ISODate);
        const qint64 days = due.daysTo(QDate(2025, 6, 30));
        EXPECT_TRUE(text.contains(QRegularExpression("\\b" + QRegularExpression::escape(doc) + "\\b.* " +
                                                     QString::number(days) + "\\s*$",
                                                     QRegularExpression::MultilineOption)))
            << doc.toStdString() << " due " << due.toString().toStdString() << ": " << days << " days\n"
            << text.left(2000).toStdString();
    }
}

TEST_F(FiguresTest, ComparisonColumnsOnlyWithAComparisonDate)
{
    // Open items: without a comparison day an invoice line has its debit, credit and balance only.
    const QString doc = column("SELECT stevdok FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND "
                               "konto LIKE '1200%' GROUP BY idepa, stevdok HAVING round(SUM(sitdebet-sitkredit),2)<>0 "
                               "AND MIN(dur) < '2025-03-01' ORDER BY 1 LIMIT 1")
                            .value(0);
    ASSERT_FALSE(doc.isEmpty());
    const auto lineOf = [&](const QString &text) {
        for (const QString &l : text.split('\n'))
            if (l.trimmed().startsWith(doc))
                return l;
        return QString();
    };
    OdprteInput in = ledgertest::customersOpenItems();
    const QString plain = toPdf(buildOdprte(in));
    EXPECT_EQ(amountsOn(lineOf(plain)), 3) << lineOf(plain).toStdString();
    EXPECT_FALSE(plain.contains(QRegularExpression("Skupaj( +\\S+){4}\\s*$", QRegularExpression::MultilineOption)))
        << plain.right(400).toStdString();
    in.primerjavado = "30.06.2025"; // the same day: the comparison repeats the balance
    const QString compared = toPdf(buildOdprte(in));
    EXPECT_EQ(amountsOn(lineOf(compared)), 4) << lineOf(compared).toStdString();

    // Turnover list: without a comparison period its sums line has the six amounts of the period
    // and none in the comparison columns.
    SalprometaInput s;
    s.datumod = "01.04.2025";
    s.datumdo = "30.06.2025";
    s.datumodP = s.datumdoP = "  .  .    ";
    s.konto = "120";
    s.konto2 = "220";
    const QStringList sums = toPdf(buildSalprometa(s)).split('\n').filter(QRegularExpression("^\\s*Skupaj\\b"));
    ASSERT_FALSE(sums.isEmpty());
    EXPECT_LE(amountsOn(sums.last()), 6) << sums.last().toStdString();
}

TEST_F(FiguresTest, InvoiceDatesChooseThePartnersToo)
{
    OdprteInput in = ledgertest::customersOpenItems();
    in.mindur = "01.06.2025";
    in.maxdur = "30.06.2025";
    const QStringList partners = column(
        "SELECT DISTINCT idepa FROM (SELECT idepa, stevdok FROM PROMET WHERE ifnull(status,'')<>'S' AND "
        "dur<='2025-06-30' AND konto LIKE '1200%' GROUP BY idepa, stevdok HAVING round(SUM(sitdebet-sitkredit),2)<>0 "
        "AND MIN(dur)>='2025-06-01' AND MIN(dur)<='2025-06-30') WHERE idepa IN (SELECT idepa FROM PROMET WHERE "
        "ifnull(status,'')<>'S' AND dur<='2025-06-30' AND konto LIKE '1200%' GROUP BY idepa HAVING "
        "SUM(sitdebet-sitkredit)<>0)");
    ASSERT_FALSE(partners.isEmpty());
    const QString text = toPdf(buildOdprte(in));
    // One group per partner with such an invoice, none empty.
    EXPECT_EQ(text.count("Skupaj partner"), partners.size()) << text.left(3000).toStdString();
}

// A turnover balance list of part of a year: both "saldo" columns are the partner's balance at
// the period's end (the opening before the period and the period's turnover), the customers' as
// debit less credit, the suppliers' as credit less debit, as the open-items lists show them.
TEST_F(FiguresTest, TurnoverListBalancesAreClosingBalancesOnBothSides)
{
    SalprometaInput in;
    in.datumod = "01.07.2025";
    in.datumdo = "30.09.2025";
    in.datumodP = in.datumdoP = "  .  .    ";
    in.konto = "120";
    in.konto2 = "220";
    const QString text = toPdf(buildSalprometa(in));
    const struct {
        const char *konto, *balance;
    } sides[] = {{"120", "sitdebet-sitkredit"}, {"220", "sitkredit-sitdebet"}};
    for (const auto &side : sides) {
        SCOPED_TRACE(side.konto);
        const QString counted = QStringLiteral("ifnull(status,'')<>'S' AND konto LIKE '%1%' AND idepa=p.idepa").arg(side.konto);
        // Partners with a balance before the period, postings in it and a balance at its end that
        // is none of the period's figures: there the period's difference and the closing balance
        // differ, and the closing balance shows in no other column.
        const QStringList rows = column(
            QStringLiteral("SELECT p.idepa || '|' || (SELECT round(SUM(%1),2) FROM PROMET WHERE %2 AND dur<='2025-09-30') "
                           "FROM (SELECT DISTINCT idepa FROM PROMET) p WHERE "
                           "(SELECT round(SUM(%1),2) FROM PROMET WHERE %2 AND dur<'2025-07-01')<>0 AND "
                           "(SELECT round(SUM(%1),2) FROM PROMET WHERE %2 AND dur<='2025-09-30') NOT IN (0, "
                           "(SELECT round(total(sitdebet),2) FROM PROMET WHERE %2 AND dur>='2025-07-01' AND dur<='2025-09-30'), "
                           "(SELECT round(total(sitkredit),2) FROM PROMET WHERE %2 AND dur>='2025-07-01' AND dur<='2025-09-30')) AND "
                           "EXISTS (SELECT 1 FROM PROMET WHERE %2 AND dur>='2025-07-01' AND dur<='2025-09-30') "
                           "ORDER BY p.idepa LIMIT 4")
                .arg(QLatin1String(side.balance), counted));
        ASSERT_FALSE(rows.isEmpty());
        for (const QString &row : rows) {
            const QString idepa = row.section('|', 0, 0);
            const QString closing = money(row.section('|', 1).toDouble());
            QString line;
            for (const QString &l : text.split('\n'))
                if (l.trimmed().startsWith(idepa + QLatin1Char(' ')))
                    line = l;
            EXPECT_TRUE(line.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(closing) + "(\\s|$)")))
                << idepa.toStdString() << " closing " << closing.toStdString() << ":\n" << line.toStdString();
        }
    }
}

// The overdue balance list lists every partner with at least one open document past its due
// date, with those documents and their sum, also when the partner has documents not yet due.
TEST_F(FiguresTest, TheOverdueListHoldsEveryOverdueDocument)
{
    SalodprteInput in;
    in.datumdo = "30.06.2025";
    in.datumod = "  .  .    ";
    in.konto = "120";
    in.samoZapadle = true;
    const QString docs = QStringLiteral(
        "SELECT idepa, stevdok, round(SUM(sitdebet-sitkredit),2) AS s, MAX(ifnull(valuta,'1900-01-01')) AS v FROM PROMET "
        "WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND konto LIKE '120%' GROUP BY idepa, stevdok "
        "HAVING round(SUM(sitdebet-sitkredit),2)<>0");
    const QString overdue = QStringLiteral("SELECT * FROM (%1) WHERE v<'2025-06-30'").arg(docs);
    // A partner with overdue documents gets one more invoice, not yet due.
    const QString late = column(QStringLiteral("SELECT idepa FROM (%1) ORDER BY idepa LIMIT 1").arg(overdue)).value(0);
    ASSERT_FALSE(late.isEmpty());
    sql(QStringLiteral("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status, strm) VALUES "
                       "('1200', '%1', '2025-06-20', '2025-07-20', 480, 0, 'NEZAP-1', '', '')")
            .arg(late));
    const int partners = column(QStringLiteral("SELECT COUNT(DISTINCT idepa) FROM (%1)").arg(overdue)).value(0).toInt();
    const double total = column(QStringLiteral("SELECT round(SUM(s),2) FROM (%1)").arg(overdue)).value(0).toDouble();
    ASSERT_GT(partners, 0);
    const QString text = toPdf(buildSalodprte(in));
    EXPECT_EQ(text.count("Saldo partnerja"), partners) << text.left(3000).toStdString();
    QString sums;
    for (const QString &l : text.split('\n'))
        if (l.trimmed().startsWith("Skupaj"))
            sums = l;
    EXPECT_TRUE(sums.trimmed().endsWith(money(total))) << money(total).toStdString() << ": " << sums.toStdString();
    // Every overdue document is listed.
    for (const QString &doc : column(QStringLiteral("SELECT stevdok FROM (%1) ORDER BY stevdok LIMIT 8").arg(overdue)))
        EXPECT_TRUE(text.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(doc) + "\\s"))) << doc.toStdString();
    // The document not yet due is no overdue item.
    EXPECT_FALSE(text.contains("NEZAP-1"));
}

// The open-items balance list marks a partner "Zapadlo: DA" when one of its open documents is past
// due, also when it has documents not yet due.
TEST_F(FiguresTest, APartnerWithAnOverdueDocumentIsMarkedOverdue)
{
    SalodprteInput in;
    in.datumdo = "30.06.2025";
    in.datumod = "  .  .    ";
    in.konto = "120";
    const QString overdue = QStringLiteral(
        "SELECT idepa FROM PROMET WHERE ifnull(status,'')<>'S' AND dur<='2025-06-30' AND konto LIKE '120%' "
        "GROUP BY idepa, stevdok HAVING round(SUM(sitdebet-sitkredit),2)<>0 AND MAX(ifnull(valuta,'1900-01-01'))<'2025-06-30'");
    const QStringList partners = column(QStringLiteral("SELECT DISTINCT idepa FROM (%1) ORDER BY idepa").arg(overdue));
    ASSERT_FALSE(partners.isEmpty());
    // One of them gets an invoice not yet due as well.
    sql(QStringLiteral("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status, strm) VALUES "
                       "('1200', '%1', '2025-06-20', '2025-07-20', 480, 0, 'NEZAP-1', '', '')")
            .arg(partners.first()));
    const QString text = toPdf(buildSalodprte(in));
    EXPECT_EQ(text.count("Zapadlo: DA"), partners.size()) << text.left(3000).toStdString();
}
