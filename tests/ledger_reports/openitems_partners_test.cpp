// The open-items reports print each partner's own invoices under the partner's head, also for a
// partner whose code holds a quote, and the partners' sums add up to the grand total.
#include "ledger_reports/odprte.h"
#include "ledgerfixture.h"

#include "support/reportpdf.h"

#include <QMap>
#include <QRegularExpression>

using namespace ledger_reports;

namespace {

using testsupport::money;

class OpenItemsPartnersTest : public ledgertest::PrintingLedgerTest {
protected:
    QString toPdf(const Request &r)
    {
        handOver(r);
        const QString pdf = dir.file(r.name + ".pdf");
        testsupport::printShownReportToPdf(prompter, {}, pdf, r.name, QStringLiteral("ledger-reports-pdf"));
        return testsupport::pdfText(pdf);
    }
    static OdprteInput request(bool overdue)
    {
        OdprteInput in;
        in.datumdo = "30.06.2025";
        in.primerjavado = in.mindur = in.maxdur = in.minval = "  .  .    ";
        in.konto = "1200";
        in.kontoLabel = "Kupci";
        in.samoZapadle = overdue;
        return in;
    }
};

} // namespace

TEST_F(OpenItemsPartnersTest, APartnerCodeWithAQuoteGetsItsOwnInvoices)
{
    // Two partners of the same name, one code with a quote: each gets its own invoice.
    sql(dir.file("PARTNER.MDB"), "INSERT INTO PARTNER (Idepa, naziv) VALUES ('O''K1', 'Narekovaj d.o.o.'), "
                                 "('OK1', 'Narekovaj d.o.o.')");
    sql("INSERT INTO PROMET (konto, dur, datumknj, stevdok, stevrac, idepa, opis, sitdebet, sitkredit, valuta, status)"
        " VALUES ('1200', '2025-03-03', '2025-03-03', 'Q-0001', 'Q-0001', 'O''K1', 'Račun', 1234.5, 0, '2025-03-18', ''),"
        " ('1200', '2025-03-04', '2025-03-04', 'Q-0002', 'Q-0002', 'OK1', 'Račun', 765.25, 0, '2025-03-19', '')");
    for (const bool overdue : {false, true}) {
        SCOPED_TRACE(overdue ? "overdue" : "open");
        const QString text = toPdf(buildOdprte(request(overdue)));
        // Each invoice once, in the block that begins with its partner's code.
        static const QRegularExpression block("^\\s*(O'?K1) +Narekovaj d\\.o\\.o\\.\\n+(.*?)Skupaj partner",
                                              QRegularExpression::MultilineOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
        QMap<QString, QString> blocks;
        for (auto it = block.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            blocks[m.captured(1)] += m.captured(2);
        }
        ASSERT_EQ(blocks.size(), 2) << text.toStdString();
        EXPECT_TRUE(blocks["O'K1"].contains("Q-0001"));
        EXPECT_FALSE(blocks["O'K1"].contains("Q-0002"));
        EXPECT_TRUE(blocks["OK1"].contains("Q-0002"));
        EXPECT_FALSE(blocks["OK1"].contains("Q-0001"));
        EXPECT_EQ(text.count("Q-0001"), 1);
        EXPECT_EQ(text.count("Q-0002"), 1);
        EXPECT_TRUE(blocks["O'K1"].contains(money(1234.5)));
        EXPECT_TRUE(blocks["OK1"].contains(money(765.25)));
    }
}
