// Amounts of sixteen digits, as the open-items and turnover printouts print them for a partner
// who owes that much: every amount, balance and sum to the cent, and an amount too wide for its
// cell whole on one line, which the layout record shows as wider than its cell.
#include "archivefirm.h"
#include "core/globals.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "support/layoutcheck.h"
#include "support/reportpdf.h"
#include "support/testprompter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// 12.345.678.901.234,56 on one invoice of a partner of its own.
void addTheDebt()
{
    static const bool added = [] {
        archivefirm::exec("PARTNER.MDB", "INSERT INTO PARTNER (Idepa, naziv, kraj) VALUES ('99990', 'Velikan d.o.o.', 'Ljubljana')");
        archivefirm::exec("GK.MDB", "INSERT INTO PROMET (konto, strm, dur, datumknj, temeljnica, stevdok, stevrac, idepa, "
                                    "opis, sitdebet, sitkredit, debet, kredit, valuta, status) VALUES ('1200', '', "
                                    "'2025-06-02', '2025-06-02', 'R1', 'V-1', 'V-1', '99990', 'Velik račun', "
                                    "12345678901234.56, 0, 0, 0, '2025-07-02', '')");
        return true;
    }();
    (void)added;
}

class BigAmounts : public archivefirm::FirmTest, public printwalk::PrintChecks {
protected:
    void SetUp() override
    {
        addTheDebt();
        FirmTest::SetUp();
    }
    void onHanded(const QString &) override {}

    // The words of the report `r` printed with its definition `file`, page after page.
    testsupport::PdfLayout printed(const ledger_reports::Request &r, const QString &file)
    {
        request(r);
        const QString pdf = out.file(file + QStringLiteral(".pdf"));
        testsupport::printShownReportToPdf(prompter, file + QStringLiteral(".INI"), pdf, file, QStringLiteral("amounts"));
        return testsupport::readPdfLayout(pdf);
    }
};

const QString kDebt = QStringLiteral("12.345.678.901.234,56");

// The amounts of the partner's lines: every one of them printed to the cent.
QStringList amountsOf(const testsupport::PdfLayout &l)
{
    static const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(\\.\\d{3}){3,},\\d\\d$"));
    QStringList out;
    for (const testsupport::PdfBox &w : l.words)
        if (amount.match(w.text).hasMatch())
            out << w.text;
    return out;
}

TEST_F(BigAmounts, OpenItemsPrintEveryAmountBalanceAndSumToTheCent)
{
    for (const bool overdue : {false, true}) {
        SCOPED_TRACE(overdue ? "POR_zapadle" : "POR_odprte");
        ledger_reports::OdprteInput in;
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");
        in.idepa = QStringLiteral("99990");
        in.samoZapadle = overdue;
        const QStringList amounts = amountsOf(printed(ledger_reports::buildOdprte(in), overdue ? "POR_zapadle" : "POR_odprte"));
        // The debit, the balance, the partner's sums and the report's.
        EXPECT_GE(amounts.size(), 4) << amounts.join(' ').toStdString();
        for (const QString &a : amounts)
            EXPECT_EQ(a.toStdString(), kDebt.toStdString());
    }
}

TEST_F(BigAmounts, BalanceListsPrintTheAmountWholeAndToTheCent)
{
    const struct {
        const char *file;
        bool turnover;
    } reports[] = {{"POR_salodprte", false}, {"POR_salprometa", true}, {"POR_salprometa1", true}};
    for (const auto &r : reports) {
        SCOPED_TRACE(r.file);
        ledger_reports::Request request;
        if (r.turnover) {
            ledger_reports::SalprometaInput in;
            in.datumod = QStringLiteral("01.01.2025");
            in.datumdo = QStringLiteral("31.12.2025");
            in.konto = QStringLiteral("1200");
            in.konto2 = QStringLiteral("2200");
            in.idepa = QStringLiteral("99990");
            request = ledger_reports::buildSalprometa(in);
        } else {
            ledger_reports::SalodprteInput in;
            in.datumdo = QStringLiteral("31.12.2025");
            in.idepa = QStringLiteral("99990");
            in.konto = QStringLiteral("1200");
            request = ledger_reports::buildSalodprte(in);
        }
        const testsupport::PdfLayout l = printed(request, QString::fromLatin1(r.file));
        const QStringList amounts = amountsOf(l);
        EXPECT_GE(amounts.size(), 2) << l.pageWords(0).join(' ').toStdString();
        for (const QString &a : amounts)
            EXPECT_EQ(a.toStdString(), kDebt.toStdString());
        // Never broken over lines: no piece of it stands on a line of its own.
        for (const testsupport::PdfBox &w : l.words)
            EXPECT_FALSE(kDebt.startsWith(w.text) && w.text != kDebt && w.text.size() > 3) << w.text.toStdString();
        // Where its cell is too narrow for it, the layout record says so.
        if (r.turnover) {
            const print::LaidDocument *d = print::laidDocument(out.file(QString::fromLatin1(r.file) + QStringLiteral(".pdf")));
            ASSERT_TRUE(d);
            const QStringList faults = testsupport::recordedLayoutFaults(*d);
            EXPECT_FALSE(faults.filter(QStringLiteral("\"%1\" wider than its cell").arg(kDebt)).isEmpty())
                << faults.join('\n').toStdString();
        }
    }
}

} // namespace
