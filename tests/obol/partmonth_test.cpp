// A cumulative statement of several months whose first (or last) month is a part of it: each month
// is stored and read for the days of it the statement covers. Every figure is compared to the cent
// with a sum over the ledger's postings.
#include "obol/obolfixture.h"
#include "obol/statementwindows.h"

#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>

namespace partmonth {

// Revenue of centre 1100 on days of January to March 2012 that every part month cuts apart.
struct LedgerFirm : oboltest::WindowFirm {
    LedgerFirm()
    {
        posting("2012-01-20", "7600", "1100", 0, 70.07);
        posting("2012-02-03", "7600", "1100", 0, 1000.11);
        posting("2012-02-05", "7600", "1100", 0, 2000.22);
        posting("2012-02-20", "7600", "1100", 0, 300.03);
        posting("2012-03-10", "7600", "1100", 0, 500.05);
        posting("2012-03-20", "7600", "1100", 0, 40.04);
    }
};

struct Month {
    const char *mesec, *from, *to; // the days the month must hold
};

// "Kreiraj obol" for several months (Da to the question): a part month at either end is stored for
// the days typed of it, not whole.
TEST(PartMonthStatement, SeveralMonthsBuiltStoreTheTypedDaysOfAPartMonth)
{
    struct Case {
        const char *od, *dd;
        std::vector<Month> months;
    };
    const Case cases[] = {
        {"05.02.2012", "31.03.2012", {{"201202", "2012-02-05", "2012-02-29"}, {"201203", "2012-03-01", "2012-03-31"}}},
        {"01.02.2012", "15.03.2012", {{"201202", "2012-02-01", "2012-02-29"}, {"201203", "2012-03-01", "2012-03-15"}}},
        {"04.01.2012", "10.03.2012",
         {{"201201", "2012-01-04", "2012-01-31"}, {"201202", "2012-02-01", "2012-02-29"}, {"201203", "2012-03-01", "2012-03-10"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.od) + " - " + c.dd);
        LedgerFirm f;
        auto w = oboltest::statementWindow<obol::ZevObol>(c.od, c.dd);
        w->Form_Activate();
        f.prompter.allowUnusedAnswers();
        f.prompter.answer(ui::vbYes);
        w->kreiraj->click();
        ASSERT_TRUE(w->state().obolOdprt) << f.prompter.texts().join('|').toStdString();
        for (const Month &m : c.months) {
            SCOPED_TRACE(m.mesec);
            EXPECT_EQ(f.storedMonthsRevenue(m.mesec), f.ledgerRevenue(m.from, m.to));
        }
        EXPECT_EQ(f.storedMonthsRevenue(c.months.front().mesec, c.months.back().mesec),
                  f.ledgerRevenue(c.months.front().from, c.months.back().to));
        w->close();
    }
}

// The quarter built whole, then a statement from a part of its first month asked for ("Posodobi
// tabelo", and a level chosen): that month is read for the days asked for, built anew for them.
TEST(PartMonthStatement, AStatementFromAPartMonthReadsThatMonthForItsDays)
{
    LedgerFirm f;
    auto w = oboltest::statementWindow<obol::ZevObol>("01.01.2012", "31.03.2012");
    w->Form_Activate();
    f.prompter.allowUnusedAnswers();
    f.prompter.answer(ui::vbYes);
    w->kreiraj->click();
    ASSERT_TRUE(w->state().obolOdprt) << f.prompter.texts().join('|').toStdString();
    ASSERT_EQ(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-01", "2012-02-29"));

    w->datumod->setMaskedText(QStringLiteral("06.02.2012"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2012"));
    w->Command1->click();
    ASSERT_TRUE(w->state().obolOdprt) << f.prompter.texts().join('|').toStdString();
    EXPECT_EQ(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-06", "2012-02-29"));
    EXPECT_EQ(f.storedMonthsRevenue("201203"), f.ledgerRevenue("2012-03-01", "2012-03-31"));
    EXPECT_EQ(f.storedMonthsRevenue("201202", "201203"), f.ledgerRevenue("2012-02-06", "2012-03-31"));

    // The quarter read again: February whole again.
    w->datumod->setMaskedText(QStringLiteral("01.01.2012"));
    w->Command1->click();
    ASSERT_TRUE(w->state().obolOdprt) << f.prompter.texts().join('|').toStdString();
    EXPECT_EQ(f.storedMonthsRevenue("201201", "201203"), f.ledgerRevenue("2012-01-01", "2012-03-31"));
    w->close();
}

} // namespace partmonth
