// The monthly graph of the demo firm's indicators against plain SQL: an overdue balance is drawn
// as the indicator's own figure at each month's end, and a period across the archive's year and
// the working year is drawn from both files, month by month.
#include "indicators/indicatorgraph.h"

#include "demofirm.h"
#include "plainsql.h"

#include "core/globals.h"
#include "graphs/io.h"
#include "graphs/modruk.h"
#include "platform/vb/datetime.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

using namespace indtest;

namespace {

indicators::GraphRow graphRow(const char *oznaka, const char *konto, const char *stran, const char *pm)
{
    indicators::GraphRow r;
    r.oznaka = QString::fromLatin1(oznaka);
    r.konto = QString::fromLatin1(konto);
    r.stran = QString::fromLatin1(stran);
    r.pm = QString::fromLatin1(pm);
    r.opis = r.oznaka;
    r.nadan = vb::Variant::null();
    r.datumod = vb::Variant::null();
    r.aktualen = vb::Variant::null();
    return r;
}

// A point of the chart (thousands) in cents.
qint64 pointCents(int series, int k)
{
    return std::llround(graphs::graph().graphGD.at(series, k).toDouble() * 100000.0);
}

QStringList labels(int item, const graphs::TextList &list)
{
    QStringList out;
    for (int i = 1; i <= graphs::graph().graphItemFlags[item]; ++i)
        out << list[size_t(i)];
    return out;
}

QString monthEnd(int year, int month) { return QDate(year, month, 1).addMonths(1).addDays(-1).toString(Qt::ISODate); }

// The months from July 2024 to June 2025 as the chart labels them.
QStringList acrossYears()
{
    QStringList out;
    for (int i = 0; i < 12; ++i)
        out << QStringLiteral("%1/%2").arg(2024 + (6 + i) / 12).arg((6 + i) % 12 + 1);
    return out;
}

} // namespace

TEST(IndicatorGraphOnTheDemoFirm, AnOverdueBalanceIsDrawnAsItsFigureAtEachMonthsEnd)
{
    openDemo();
    const struct {
        const char *oznaka, *konto, *pm;
    } rows[] = {{"KUPZ", "12", "+"}, {"KUPZ30", "12", "+"}, {"DOBZ", "22", "-"}, {"DOBZ30", "22", "-"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.oznaka);
        graphs::clearGraphDefinition();
        const auto row = graphRow(r.oznaka, r.konto, "S", r.pm);
        ASSERT_TRUE(indicators::buildIndicatorGraph(row, {"01.01.2025", "31.12.2025", "01.01.2024", "31.12.2024"},
                                                    indicators::programLedger(), true));
        auto &g = graphs::graph();
        ASSERT_EQ(g.graphNP, 12);
        const Term t{"GK", row.oznaka, "", row.konto, "S", row.pm};
        for (int m = 1; m <= 12; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(pointCents(0, m), expected(t, "S", QString(), monthEnd(2025, m)));
            EXPECT_EQ(pointCents(1, m), expected(t, "S", QString(), monthEnd(2024, m)));
        }
        EXPECT_EQ(labels(graphs::itemLA, g.graphLA).value(2), QStringLiteral("2025/3"));
        EXPECT_EQ(g.graphTitles[graphs::itemTT], row.opis);
    }
    // A period that ends within a month is taken at its own end.
    graphs::clearGraphDefinition();
    const auto row = graphRow("KUPZ30", "12", "S", "+");
    ASSERT_TRUE(indicators::buildIndicatorGraph(row, {"01.02.2025", "15.03.2025", "01.02.2024", "15.03.2024"},
                                                indicators::programLedger(), true));
    ASSERT_EQ(graphs::graph().graphNP, 2);
    const Term t{"GK", row.oznaka, "", row.konto, "S", row.pm};
    EXPECT_EQ(pointCents(0, 2), expected(t, "S", QString(), "2025-03-15"));
    EXPECT_EQ(pointCents(1, 2), expected(t, "S", QString(), "2024-03-15"));
    core::resetGlobals();
}

TEST(IndicatorGraphOnTheDemoFirm, APeriodAcrossTheArchivesYearIsDrawnFromBothFiles)
{
    openDemo();
    // Monthly sums (credits of revenue) and a running balance (the bank), each month against the
    // file that holds it; the comparison period lies before the working year.
    const struct {
        const char *oznaka, *konto, *stran;
    } rows[] = {{"PRIH", "76", "D"}, {"BANKA", "11", "Z"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.oznaka);
        graphs::clearGraphDefinition();
        const auto row = graphRow(r.oznaka, r.konto, r.stran, "+");
        ASSERT_TRUE(indicators::buildIndicatorGraph(row, {"01.07.2024", "30.06.2025", "01.07.2023", "30.06.2024"},
                                                    indicators::programLedger(), true));
        auto &g = graphs::graph();
        ASSERT_EQ(labels(graphs::itemLA, g.graphLA), acrossYears());
        const Term t{"GK", row.oznaka, "", row.konto, row.stran, row.pm};
        for (int k = 1; k <= 12; ++k) {
            const int year = 2024 + (6 + k - 1) / 12, month = (6 + k - 1) % 12 + 1;
            SCOPED_TRACE(month);
            const QString first = QDate(year, month, 1).toString(Qt::ISODate);
            const qint64 want = QLatin1String(r.stran) == QLatin1String("Z")
                ? expected(t, "Z", QString(), monthEnd(year, month))
                : expected(t, r.stran, first, monthEnd(year, month));
            EXPECT_EQ(pointCents(0, k), want);
        }
    }
    core::resetGlobals();
}
