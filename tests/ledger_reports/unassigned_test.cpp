// Open items and partners' balances belong to no cost centre: for a user limited to some, the
// requests without one of their cost centres typed are refused in words (summed over the postings
// of their cost centres alone a partner's balance would look whole and be wrong); with one typed
// they are that cost centre's, as the director's are, and the header says whose cost centres.
#include "ledger_reports/odprte.h"
#include "ledger_reports/requestcommon.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include <functional>

using namespace ledger_reports;

namespace {
using UnassignedRequests = ledgertest::LedgerTest;

const struct {
    const char *name;
    std::function<Request(const QString &)> build;
} kRequests[] = {
    {"odprte",
     [](const QString &n) {
         OdprteInput in;
         in.datumdo = "30.06.2025";
         in.nalog = n;
         return buildOdprte(in);
     }},
    {"salodprte",
     [](const QString &n) {
         SalodprteInput in;
         in.datumdo = "30.06.2025";
         in.nalog = n;
         return buildSalodprte(in);
     }},
    {"salprometa",
     [](const QString &n) {
         SalprometaInput in;
         in.datumod = "01.01.2025";
         in.datumdo = "30.06.2025";
         in.nalog = n;
         return buildSalprometa(in);
     }},
};
} // namespace

TEST_F(UnassignedRequests, ALimitedUserMustTypeOneOfTheirCentres)
{
    // Handed over, or the refusal's words.
    auto hand = [this](const Request &r) {
        report::resetHandover();
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        prompter.clear();
        prompter.answer(ui::vbOK);
        const bool handed = handOver(r);
        const QString told = prompter.calls().empty() ? QString() : prompter.calls().back().text;
        prompter.clear();
        EXPECT_EQ(handed, !report::handover().ImeIzpisa.isEmpty());
        return handed ? QString() : told;
    };
    for (const auto &r : kRequests) {
        SCOPED_TRACE(r.name);
        core::user().costCondition.clear();
        EXPECT_EQ(hand(r.build(QString())), QString());
        core::user().costCondition = "nalog like '4%'";
        const QString told = hand(r.build(QString()));
        EXPECT_TRUE(told.contains(QString::fromUtf8("ne pripadajo stroškovnim mestom"))) << told.toStdString();
        EXPECT_EQ(hand(r.build("41001")), QString());
    }
    // What is handed over says whose cost centres it holds.
    core::user().userName = "KOMERCIALA";
    hand(kRequests[1].build("41001"));
    ASSERT_FALSE(report::handover().reportParams.empty());
    EXPECT_TRUE(report::handover().reportParams[0].toString().contains(QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA")))
        << report::handover().reportParams[0].toString().toStdString();
}
