// The indicators window with a period the wrong way round, and the graph of a balance
// indicator agreeing with the window's figure when the period starts on 1 January.
#include "indicators/rukkazalniki.h"

#include "fixture.h"

#include "dialogs/frmtisk.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace indtest;
using indicators::RUKKazalniki;

namespace {

struct Clock {
    explicit Clock(QDate d) { vb::setClockForTesting(QDateTime(d, QTime(10, 0))); }
    ~Clock() { vb::setClockForTesting(QDateTime()); }
};

void setPeriods(RUKKazalniki &w, const char *f, const char *t, const char *fp, const char *tp)
{
    w.datumod->setMaskedText(QString::fromLatin1(f));
    w.datumdo->setMaskedText(QString::fromLatin1(t));
    w.datumodP->setMaskedText(QString::fromLatin1(fp));
    w.datumdop->setMaskedText(QString::fromLatin1(tp));
}

} // namespace

TEST(IndicatorPeriodChecks, APeriodTheWrongWayRoundIsRefusedBeforeAnyQuery)
{
    Clock clock(QDate(2012, 7, 15));
    Firm firm;
    firm.ledger(posting("4000", "", "2012-05-03", "P", "", "NULL", "1", 300, 0));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    const struct {
        const char *f, *t, *fp, *tp;
        const char *word;
    } cases[] = {
        {"30.06.2012", "01.01.2012", "01.01.2011", "30.06.2011", "Obdobje se začne"},
        {"01.01.2012", "30.06.2012", "30.06.2011", "01.01.2011", "Primerjalno obdobje se začne"},
    };
    for (const auto &c : cases) {
        RUKKazalniki w;
        w.show();
        CountingLedger q;
        w.ledger = &q;
        ui::TestPrompter prompts;
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        setPeriods(w, c.f, c.t, c.fp, c.tp);
        w.osvezi->click(); // the evaluation
        w.Command7->click(); // the graph
        EXPECT_EQ(q.count, 0) << c.f;
        ASSERT_EQ(prompts.calls().size(), 2u) << c.f;
        for (const auto &call : prompts.calls())
            EXPECT_TRUE(call.text.contains(QString::fromUtf8(c.word))) << call.text.toStdString();
        // Nothing was stamped as evaluated.
        EXPECT_EQ(firm.indicators()->Fields("AKTUALEN").Value().isNull(), true);
        EXPECT_TRUE(w.osvezi->isEnabled());
        EXPECT_TRUE(w.Command7->isEnabled());
    }
}

TEST(IndicatorPeriodChecks, BalanceGraphFromTheFirstOfJanuaryEndsAtTheWindowsFigure)
{
    Clock clock(QDate(2012, 7, 15));
    Firm firm;
    // The year's file opens with the opening entry of the balance the archive closed with.
    firm.ledger(posting("1100", "", "2012-01-01", "OTV", "", "NULL", "o", 1000, 0)
                + posting("1100", "", "2012-03-10", "P", "", "NULL", "a", 300, 0)
                + posting("1100", "", "2012-06-10", "P", "", "NULL", "b", 200, 0)
                // A cancelled posting: the window's figure leaves it out, and so must the graph.
                + posting("1100", "", "2012-04-10", "P", "S", "NULL", "s", 700, 0));
    firm.archive(posting("1100", "", "2011-05-05", "P", "", "NULL", "c", 1000, 0)
                 + posting("1100", "", "2011-06-05", "P", "S", "NULL", "t", 400, 0));
    firm.own(indicator("020", "GK", "BANKA", "11", "Z", "+", "-1"));
    RUKKazalniki w;
    w.show();
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    setPeriods(w, "01.01.2012", "30.06.2012", "01.01.2011", "30.06.2011");
    w.osvezi->click();
    ASSERT_EQ(w.Tabela->recordRows(), 1);
    EXPECT_EQ(w.Tabela->Columns(3).textAt(1), QStringLiteral("1.500,00"));
    EXPECT_EQ(firm.indicators()->Fields("NADAN").Value().toString(), QStringLiteral("1000"));

    graphs::clearGraphDefinition();
    w.Command7->click();
    auto &g = graphs::graph();
    ASSERT_EQ(g.graphNP, 3); // January, March, June (the cancelled posting's April is no month of it)
    EXPECT_DOUBLE_EQ(g.graphGD.at(0, 1).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(g.graphGD.at(0, 2).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(g.graphGD.at(0, 3).toDouble(), 1.5); // the window's 1.500,00 in thousands
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("FRMGRAF"))
            top->close();
}
