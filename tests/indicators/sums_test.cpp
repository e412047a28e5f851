// Indicators over ledger amounts that cannot be added: stored postings whose amounts together
// pass the range of money are named by their column and postings before any figure is computed,
// and terms that each fit but add up past it are named by the figure and the indicator. No cut
// figure is stored or shown, and the window tells it in a plain box.
#include "indicators/evaluation.h"
#include "indicators/indicatorgraph.h"
#include "indicators/rukkazalniki.h"

#include "fixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"

#include <QApplication>

#include "support/qstringprint.h"

#include <gtest/gtest.h>

using namespace indtest;
using indicators::EvaluationInput;

namespace {

const EvaluationInput kSumsMay{QStringLiteral("01.05.2012"), QStringLiteral("31.05.2012"), QStringLiteral("01.04.2012"),
                           QStringLiteral("30.04.2012"), QString(), true};

const char *kSumNotHeldText = "Vsota stolpca \"%1\" je prevelika, program je ne more izračunati (vrstice %2).";

struct SumCase {
    const char *what;
    QString ledger, indicators;
    const char *column, *rows;
};

std::vector<SumCase> sumCases()
{
    return {
        // Two postings of 900 000 000 000 000: each an amount, together none.
        {"stored debits", posting("4000", "12", "2012-05-03", "P", "", "NULL", "1", 9e14, 0)
                              + posting("4010", "12", "2012-03-03", "P", "", "NULL", "2", 9e14, 0),
         indicator("010", "GK", "MAT", "40", "B", "+", "-1"), "Debet", "4000/1, 4010/2"},
        {"stored credits", posting("7600", "12", "2012-05-03", "P", "", "NULL", "7", 0, 9e14)
                               + posting("7600", "12", "2012-05-04", "P", "", "NULL", "8", 0, 9e14),
         indicator("010", "GK", "MAT", "40", "B", "+", "-1"), "Kredit", "7600/7, 7600/8"},
        // One posting the ledger holds, counted by two terms of one indicator.
        {"terms", posting("4000", "12", "2012-05-03", "P", "", "NULL", "1", 6e14, 0),
         indicator("010", "GK", "MAT", "40", "B", "+", "-1") + indicator("010", "GK", "MAT", "4", "B", "+", "0"),
         "V obdobju", "010"},
    };
}

} // namespace

TEST(IndicatorSums, AmountsThatCannotBeAddedAreNamedAndNoFigureIsKept)
{
    for (const SumCase &c : sumCases()) {
        SCOPED_TRACE(c.what);
        Firm f;
        f.ledger(c.ledger);
        f.own(c.indicators + "UPDATE KAZALNIKI SET KUMULATIVNO=1, NADAN=2, PRIMERJAVA=3, \"INDEX\"=0.5;");
        auto rs = f.indicators();
        CountingLedger q;
        try {
            indicators::posodobi_kazalnike(kSumsMay, *rs, q);
            ADD_FAILURE() << "evaluated";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.description(),
                      QString::fromUtf8(kSumNotHeldText).arg(QString::fromUtf8(c.column), QString::fromUtf8(c.rows)));
        }
        auto all = f.indicators();
        ASSERT_FALSE(all->EOF());
        all->MoveFirst();
        for (const char *figure : {"KUMULATIVNO", "NADAN", "PRIMERJAVA", "INDEX"})
            EXPECT_TRUE(all->Fields(QString::fromLatin1(figure)).Value().isNull()) << figure;
        EXPECT_FALSE(all->Fields("AKTUALEN").Value().toBool());
    }
}

// The monthly graph of a running balance over the same postings: named before any point is read,
// never drawn with a balance no amount holds.
TEST(IndicatorSums, TheGraphNamesTheLedgerAmountsBeforeAnyPoint)
{
    const SumCase c = sumCases().front();
    Firm f;
    f.ledger(c.ledger);
    indicators::GraphRow r;
    r.oznaka = QStringLiteral("MAT");
    r.konto = QStringLiteral("40");
    r.stran = QStringLiteral("S");
    r.pm = QStringLiteral("+");
    r.nadan = r.datumod = r.aktualen = vb::Variant::null();
    CountingLedger q;
    try {
        indicators::buildIndicatorGraph(r, {kSumsMay.F, kSumsMay.T, QStringLiteral("01.03.2012"), kSumsMay.TP}, q, true);
        ADD_FAILURE() << "drawn";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.description(), QString::fromUtf8(kSumNotHeldText).arg(QString::fromUtf8(c.column), QString::fromUtf8(c.rows)));
    }
    EXPECT_EQ(q.count, 0);
}

TEST(IndicatorSums, TheWindowTellsTheColumnAndRowsInAPlainBox)
{
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    const SumCase c = sumCases().front();
    Firm f;
    f.ledger(c.ledger);
    f.own(c.indicators);
    indicators::RUKKazalniki w;
    w.show();
    CountingLedger q;
    w.ledger = &q;
    w.datumod->setMaskedText(kSumsMay.F);
    w.datumdo->setMaskedText(kSumsMay.T);
    w.datumodP->setMaskedText(kSumsMay.FP);
    w.datumdop->setMaskedText(kSumsMay.TP);
    prompts.clear();
    EXPECT_FALSE(w.posodobi_kazalnike());
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Napaka"));
    EXPECT_EQ(prompts.calls()[0].text,
              QString::fromUtf8(kSumNotHeldText).arg(QString::fromUtf8(c.column), QString::fromUtf8(c.rows)));
    EXPECT_TRUE(w.Tabela->Columns(3).textAt(1).isEmpty());
}
