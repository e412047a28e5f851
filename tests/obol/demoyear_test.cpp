// The statement of the demo firm's year, built month by month and for a period, against the same
// totals computed here with plain SQL from the postings, the chart of accounts and the kinds (with
// the direct postings and the material issues), to the cent, for the base variant and for variant 1
// with its letter kind codes.
#include "demoyear.h"

#include "lib/generator.h"
#include "obol/kreirajtab.h"
#include "support/testprompter.h"
#include "platform/vb/convert.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace oboltest;
using namespace demoyear;

namespace {

// The statement recordset summed by kind and cost centre.
Totals statement(db::Recordset &rs)
{
    Totals out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const long long cents = std::llround(vb::CDbl(rs.Fields("ZNESEK").Value()) * 100);
        const QString key = rs.Fields("skonto").Value().toString() + "|" + rs.Fields("nalog").Value().toString();
        out[key] += cents;
        if (out[key] == 0)
            out.remove(key);
    }
    return out;
}

class ObolDemoYear : public ::testing::TestWithParam<const char *> {};

} // namespace

TEST_P(ObolDemoYear, EveryMonthOfTheCumulativeStatementEqualsThePlainSum)
{
    DemoFirm f(GetParam());
    f.state.rsVsp = obol::openKindsLookup(obol::Mode::Cumulative);
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    int kindsSeen = 0;
    for (int m = 1; m <= 12; ++m) {
        const QDate first(kYear, m, 1), last = first.addMonths(1).addDays(-1);
        f.ch.od = first.toString("dd.MM.yyyy");
        f.ch.dd = last.toString("dd.MM.yyyy");
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
        ASSERT_TRUE(f.state.obolOdprt) << m;
        const Totals want = expected(GetParam(), first, last);
        EXPECT_EQ(statement(*f.state.rsObol), want) << "month " << m;
        kindsSeen = std::max<int>(kindsSeen, int(want.size()));
    }
    EXPECT_GT(kindsSeen, 30); // a real statement, not an empty one
    EXPECT_TRUE(prompter.calls().empty());
    // The year over the built months, at the level of one character.
    f.ch.od = QString("01.01.%1").arg(kYear);
    f.ch.dd = QString("31.12.%1").arg(kYear);
    f.ch.lvl = obol::Level::Enomestno;
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, false);
    Totals year;
    const Totals all = expected(GetParam(), QDate(kYear, 1, 1), QDate(kYear, 12, 31));
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QStringList k = it.key().split('|');
        year[k[0] + "|" + k[1].left(1)] += it.value();
    }
    for (auto it = year.begin(); it != year.end();)
        it = it.value() == 0 ? year.erase(it) : std::next(it);
    EXPECT_EQ(statement(*f.state.rsObol), year);
}

TEST_P(ObolDemoYear, PeriodStatementEqualsThePlainSum)
{
    DemoFirm f(GetParam());
    f.state.rsVsp = obol::openKindsLookup(obol::Mode::Period);
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    f.ch.od = QString("10.02.%1").arg(kYear);
    f.ch.dd = QString("15.11.%1").arg(kYear);
    obol::kreirajTABPeriod(f.state, f.ch, f.progress);
    ASSERT_TRUE(f.state.obolOdprt);
    EXPECT_EQ(statement(*f.state.rsObol), expected(GetParam(), QDate(kYear, 2, 10), QDate(kYear, 11, 15)));
}

INSTANTIATE_TEST_SUITE_P(Variants, ObolDemoYear, ::testing::Values("", "1"),
                         [](const auto &info) { return std::string(*info.param ? "Variant1LetterCodes" : "BaseVariant"); });
