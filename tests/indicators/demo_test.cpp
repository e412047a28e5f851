// The demo firm's indicators evaluated for March, for a period across the archive's year and the
// working year, and for the archive's year, against the same sums computed with plain SQL over
// PROMET of the files that hold the days: ledger sums with their sides and signs, overdue balances of customers and
// suppliers, a cost-centre prefix, an indicator of several terms.
#include "indicators/evaluation.h"

#include "demofirm.h"
#include "plainsql.h"

#include "core/globals.h"
#include "core/tols.h"
#include "graphs/io.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using indtest::Term;
using indtest::expected;

TEST(IndicatorsOnTheDemoFirm, EveryIndicatorEqualsPlainSql)
{
    indtest::openDemo();
    auto &c = core::connections();

    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("Select * from KAZALNIKI order by aop, AKTIVEN  "), c.cnZev, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    // The terms of every indicator, as the definitions hold them.
    auto [terms, stranOf] = indtest::indicatorTerms(*rs);
    ASSERT_GE(terms.size(), 12u);
    ASSERT_TRUE(terms.count(QStringLiteral("100")));  // the result graph's row
    ASSERT_TRUE(terms.count(QStringLiteral("075")));  // suppliers over 30 days
    ASSERT_EQ(terms[QStringLiteral("025")].front().strm, QStringLiteral("1"));

    // A month of the working year against the archive's, a period across both files against one
    // that reaches before the archive's year, and the archive's year alone.
    const struct {
        const char *F, *T, *FP, *TP;
        int minNonZero;
    } periods[] = {
        {"2025-03-01", "2025-03-31", "2024-03-01", "2024-03-31", 8},
        {"2024-07-01", "2025-06-30", "2023-07-01", "2024-06-30", 8},
        {"2024-01-01", "2024-12-31", "2024-01-01", "2024-06-30", 8},
    };
    auto field = [](const char *iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate).toString("dd.MM.yyyy"); };
    for (const auto &p : periods) {
        SCOPED_TRACE(p.F);
        const QString F = QLatin1String(p.F), T = QLatin1String(p.T), FP = QLatin1String(p.FP), TP = QLatin1String(p.TP);
        indicators::posodobi_kazalnike({field(p.F), field(p.T), field(p.FP), field(p.TP), QString(), true}, *rs,
                                       indicators::programLedger());
        const QString dayBefore = QDate::fromString(F, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        int nonZero = 0;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            const QString aop = core::NzString(rs->Fields("AOP"));
            qint64 kum = 0, nadan = 0, prim = 0;
            for (const Term &t : terms[aop]) {
                kum += expected(t, stranOf[aop], F, T);
                nadan += expected(t, stranOf[aop], QString(), dayBefore);
                prim += expected(t, stranOf[aop], FP, TP);
            }
            SCOPED_TRACE(aop.toStdString());
            EXPECT_EQ(core::NzCurrency(rs->Fields("KUMULATIVNO")).raw / 100, kum);
            EXPECT_EQ(core::NzCurrency(rs->Fields("NADAN")).raw / 100, nadan);
            EXPECT_EQ(core::NzCurrency(rs->Fields("PRIMERJAVA")).raw / 100, prim);
            nonZero += kum != 0 && prim != 0;
        }
        EXPECT_GE(nonZero, p.minNonZero); // the demo gives most indicators figures in both years
    }
    core::resetGlobals();
}
