// Two postings another program wrote, each an amount but whose sum no amount holds: every
// report that sums the ledger (the balance forms, the open-items report, the balance lists, the
// open-items lists) refuses in a plain box naming the column and the rows, stores and prints
// nothing, instead of a cut or saturated figure or a raw error.
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/openitems.h"
#include "ledger_reports/requestcommon.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include "platform/grid/maskeddatebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include <functional>

using namespace ledger_reports;

namespace {
class LedgerSums : public ledgertest::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        sql("INSERT INTO PROMET (konto, idepa, dur, valuta, sitdebet, sitkredit, stevdok, status, strm) VALUES "
            "('760000', '10001', '2025-03-01', '2025-03-01', 0, 500000000000000, 'PRE1', '', '41001'),"
            "('760000', '10001', '2025-03-02', '2025-03-02', 0, 500000000000000, 'PRE2', '', '41001')");
    }
    // The single plain box: "Napaka", naming the column and both rows.
    void expectRefusal()
    {
        ASSERT_EQ(prompter.calls().size(), 1u) << prompter.texts().join(" | ").toStdString();
        const auto &c = prompter.calls()[0];
        EXPECT_EQ(c.title, "Napaka");
        EXPECT_TRUE(c.text.startsWith("Vsota stolpca \"Kredit\"")) << c.text.toStdString();
        EXPECT_TRUE(c.text.contains("PRE1") && c.text.contains("PRE2")) << c.text.toStdString();
        EXPECT_FALSE(c.text.contains(QString::fromUtf8("Številka napake"))) << c.text.toStdString();
        prompter.clear();
    }
};
} // namespace

TEST_F(LedgerSums, EveryLedgerSumIsRefusedByColumnAndRows)
{
    // The balance forms, computed: nothing stored, nothing printed.
    const QStringList stored = column("SELECT obrazec || aop || ZNESEK1 || zeizracunan FROM izppost ORDER BY obrazec, aop");
    {
        QPointer<Izpis_bilobrazcev> w = new Izpis_bilobrazcev;
        w->show();
        w->obrazec->combo->setEditText("IPI");
        ASSERT_TRUE(w->obrazec->combo->validateNow());
        w->datumod->setMaskedText("01.01.2025");
        w->datumdo->setMaskedText("31.12.2025");
        prompter.answer(ui::vbOK);
        w->Dodaj->click();
        QApplication::processEvents();
        expectRefusal();
        ASSERT_TRUE(w);
        EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
        delete w;
    }
    EXPECT_EQ(column("SELECT obrazec || aop || ZNESEK1 || zeizracunan FROM izppost ORDER BY obrazec, aop"), stored);

    // The open-items report and the balance lists.
    const std::pair<const char *, std::function<Request()>> requests[] = {
        {"odprte", [] { OdprteInput in; in.datumdo = "30.06.2025"; return buildOdprte(in); }},
        {"salodprte", [] { SalodprteInput in; in.datumdo = "30.06.2025"; return buildSalodprte(in); }},
        {"salprometa", [] { SalprometaInput in; in.datumod = "01.01.2025"; in.datumdo = "30.06.2025"; in.datumodP = "01.01.2024";
                            in.datumdoP = "30.06.2024"; return buildSalprometa(in); }},
    };
    for (const auto &[name, build] : requests) {
        SCOPED_TRACE(name);
        prompter.answer(ui::vbOK);
        EXPECT_FALSE(handOver(build()));
        expectRefusal();
        EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    }

    // The open-items lists of customers and suppliers open empty.
    for (const auto side : {Side::Customers, Side::Suppliers}) {
        prompter.answer(ui::vbOK);
        QPointer<OpenItemsWindow> w = new OpenItemsWindow(side);
        w->show();
        expectRefusal();
        EXPECT_FALSE(w->rs);
        delete w;
    }
}
