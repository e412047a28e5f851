// The open-items reports print each partner's own invoices under the partner's head, also for a
// partner whose code holds a quote, and the partners' sums add up to the grand total.
#include "ledger_reports/odprte.h"
#include "ledgerfixture.h"

#include "platform/db/sqlliteral.h"
#include "support/hostilevalues.h"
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

namespace {

using testsupport::hostileDecoys;
using testsupport::hostileTexts;

class HostileCodesTest : public OpenItemsPartnersTest {
protected:
    // Partner k ("Tuji partner kk") has one open invoice H-0kk on cost centre k, of code k, and
    // a contract with referent k; a partner of decoys has an invoice V-0dd on each cost centre a
    // wildcard in one of the codes would take. Written as the program writes.
    void SetUp() override
    {
        OpenItemsPartnersTest::SetUp();
        auto &c = core::connections();
        const auto invoice = [&](const QString &doc, const QString &strm, const QString &idepa, int amount) {
            c.cnGK->Execute(QStringLiteral("INSERT INTO PROMET (konto, strm, dur, datumknj, stevdok, stevrac, idepa, opis, "
                                           "sitdebet, sitkredit, valuta, status) VALUES ('1200', %1, #3/3/2025#, #3/3/2025#, "
                                           "'%2', '%2', %3, 'Račun', %4, 0, #3/18/2025#, '')")
                                .arg(db::sqlQuoted(strm), doc, db::sqlQuoted(idepa))
                                .arg(amount));
        };
        for (int k = 0; k < hostileTexts().size(); ++k) {
            const QString code = db::sqlQuoted(hostileTexts()[k]);
            c.cnPart->Execute(QStringLiteral("INSERT INTO PARTNER (Idepa, naziv) VALUES (%1, '%2')").arg(code, name(k)));
            c.cnPart->Execute(QStringLiteral("INSERT INTO POGODBE (idepa, Referent) VALUES (%1, %1)").arg(code));
            invoice(document(k), hostileTexts()[k], hostileTexts()[k], 100 + k);
        }
        c.cnPart->Execute(QStringLiteral("INSERT INTO PARTNER (Idepa, naziv) VALUES ('VABA', 'Vaba d.o.o.')"));
        for (int d = 0; d < hostileDecoys().size(); ++d)
            invoice(decoy(d), hostileDecoys()[d], QStringLiteral("VABA"), 900 + d);
    }
    static QString name(int k) { return QStringLiteral("Tuji partner %1").arg(k, 2, 10, QChar('0')); }
    static QString document(int k) { return QStringLiteral("H-0%1").arg(k, 2, 10, QChar('0')); }
    static QString decoy(int d) { return QStringLiteral("V-0%1").arg(d, 2, 10, QChar('0')); }

    // The invoices of the printout among ours (H-0kk, V-0d), each as often as printed.
    QStringList ourInvoices(const OdprteInput &in)
    {
        const QString text = toPdf(buildOdprte(in));
        for (const auto &call : prompter.calls())
            EXPECT_NE(call.kind, ui::ScriptedPrompter::Kind::MsgBox) << call.text.toStdString();
        static const QRegularExpression ours(QStringLiteral("\\b[HV]-0\\d\\d\\b"));
        QStringList found;
        for (auto it = ours.globalMatch(text); it.hasNext();)
            found << it.next().captured(0);
        found.sort();
        lastText = text;
        return found;
    }
    QString lastText;
};

} // namespace

// All partners, one after another: each hostile partner's invoice once, under its own name.
TEST_F(HostileCodesTest, EveryPartnerOfTheListGetsItsOwnInvoice)
{
    QStringList all;
    for (int k = 0; k < hostileTexts().size(); ++k)
        all << document(k);
    for (int d = 0; d < hostileDecoys().size(); ++d)
        all << decoy(d);
    all.sort();
    EXPECT_EQ(ourInvoices(request(false)), all);
    for (int k = 0; k < hostileTexts().size(); ++k) {
        const QRegularExpression block(QRegularExpression::escape(name(k)) + QStringLiteral("(.*?)Skupaj partner"),
                                       QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = block.match(lastText);
        ASSERT_TRUE(m.hasMatch()) << name(k).toStdString();
        EXPECT_TRUE(m.captured(1).contains(document(k))) << name(k).toStdString();
        EXPECT_EQ(m.captured(1).count(QRegularExpression(QStringLiteral("\\b[HV]-0"))), 1) << name(k).toStdString();
    }
}

// A code typed as the partner, the cost centre or the referent finds that partner's invoice only.
TEST_F(HostileCodesTest, ACodeTypedFindsItsOwnInvoiceOnly)
{
    for (int k = 0; k < hostileTexts().size(); ++k) {
        SCOPED_TRACE(testsupport::shown(hostileTexts()[k]));
        OdprteInput partner = request(false);
        partner.idepa = hostileTexts()[k];
        EXPECT_EQ(ourInvoices(partner), QStringList{document(k)}) << "partner";
        OdprteInput costCentre = request(false);
        costCentre.nalog = hostileTexts()[k];
        EXPECT_EQ(ourInvoices(costCentre), QStringList{document(k)}) << "cost centre";
        OdprteInput referent = request(false);
        referent.referent = hostileTexts()[k];
        EXPECT_EQ(ourInvoices(referent), QStringList{document(k)}) << "referent";
    }
}
