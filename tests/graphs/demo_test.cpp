// The builders on the demo year against the same sums computed with plain SQL.
#include "demofirm.h"

#include "graphs/graffill.h"
#include "graphs/grafquery.h"

#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace graphs;

namespace {

// The postings of the demo year that the graphs take: costs ("O", "R") or revenues ("P").
QString where(QChar mode)
{
    return QStringLiteral(" dur >= '2025-01-01' AND dur <= '2025-12-31'"
                          " AND NOT p.temeljnica LIKE 'Z4_%' AND NOT p.temeljnica LIKE 'Z7_%'")
           + (mode == QLatin1Char('P') ? QStringLiteral(" AND p.konto LIKE '7%'")
                                       : QStringLiteral(" AND (p.konto LIKE '4%' OR p.konto LIKE '7%') AND NOT p.konto LIKE '49%'"))
           + QStringLiteral(" AND NOT p.konto LIKE '700%' AND NOT p.konto LIKE '720%' AND NOT p.konto LIKE '730%'");
}

// Rows of a query on the demo ledger with plain SQLite (the code lists attached as tol).
QStringList plainRows(const QString &sql)
{
    const QDir d(graphtest::demoFolder());
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(d.filePath("GK.MDB").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS tol").arg(d.filePath("TOLSIF.MDB"));
    EXPECT_EQ(sqlite3_exec(db, attach.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    QStringList out;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        out << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

QString cents(vb::Currency c) { return QString::number(c.raw / 100); }

// The ranked graphs and the plain grouping of the sums they show.
struct RankedCase {
    GraphKind kind;
    QChar mode;
    const char *key; // the plain grouping key
    const char *join;
    const char *amount;
};
const RankedCase kRankedCases[] = {
    {GraphKind::VS, 'O', "k.OBOL", " JOIN tol.KONTI k ON k.konto = p.konto AND k.OBOL > ' '", "sitdebet"},
    {GraphKind::STRM, 'O', "p.strm", "", "sitdebet"},
    {GraphKind::KONTI, 'O', "p.konto", "", "sitdebet"},
    {GraphKind::KONTI, 'P', "p.konto", "", "sitkredit"},
};

GraphChoice year2025(QChar mode)
{
    GraphChoice c;
    c.mode = mode;
    c.datumod = QStringLiteral("01.01.2025");
    c.datumdo = QStringLiteral("31.12.2025");
    return c;
}

// The monthly graph of 2025 as its legend rows "month|costs|revenues" in cents, and the same rows
// summed with plain SQL over the postings that `also` lets through.
std::pair<QStringList, QStringList> monthlyLegend(const QString &also = {})
{
    const GraphChoice c = year2025('R');
    auto rs = openGraphQuery(monthlyLedger(), monthlyQuery(c));
    EXPECT_TRUE(fillMonthly(*rs, c, true));
    const LegendTable &L = legend();
    QStringList ours;
    for (int r = 1; r <= L.legendRowCount; ++r)
        ours << L.legendLabels[size_t(r)] + "|" + cents(L.legendAmounts[size_t(r)]) + "|" + cents(L.legendAmounts2[size_t(r)]);
    const QStringList plain = plainRows(
        QStringLiteral("SELECT '2025/' || CAST(strftime('%m', dur) AS INTEGER), CAST(round(total(sitdebet) * 100) AS INTEGER),"
                       " CAST(round(total(sitkredit) * 100) AS INTEGER) FROM PROMET p WHERE")
        + where('R') + also + " GROUP BY strftime('%m', dur) ORDER BY strftime('%m', dur)");
    return {ours, plain};
}

TEST(DemoYear, MonthlyLegendEqualsPlainSums)
{
    graphtest::openDemo();
    const auto [ours, plain] = monthlyLegend();
    EXPECT_EQ(legend().legendRowCount, 12);
    EXPECT_EQ(ours, plain);
}

TEST(DemoYear, RankedSlotsEqualPlainSums)
{
    graphtest::openDemo();
    for (const RankedCase &c : kRankedCases) {
        const GraphChoice choice = year2025(c.mode);
        auto rs = openGraphQuery(rankedLedger(vb::DateSerial(2025, 12, 31), vb::DateSerial(2025, 12, 31)),
                                 rankedQuery(c.kind, choice));
        ASSERT_TRUE(fillRanked(*rs, c.kind, choice, true, keyDescriptions(c.kind)));
        const GraphDefinition &g = graph();
        QStringList slots;
        for (int s = 1; s <= g.graphNS; ++s)
            slots << cents(vb::CCur(g.graphGD.at(s)));
        const QStringList groups = plainRows(
            QStringLiteral("SELECT CAST(round(total(%1) * 100) AS INTEGER) FROM PROMET p %2 WHERE").arg(c.amount, c.join)
            + where(c.mode) + QStringLiteral(" GROUP BY %1 ORDER BY 1 DESC").arg(c.key));
        QStringList plain;
        long long rest = 0;
        for (int i = 0; i < groups.size(); ++i) {
            if (i < 9)
                plain << groups[i];
            else
                rest += groups[i].toLongLong();
        }
        if (groups.size() > 9)
            plain << QString::number(rest);
        EXPECT_EQ(slots, plain) << c.key << " " << QString(c.mode).toStdString();
        EXPECT_EQ(legend().legendRowCount, groups.size());
    }
}

} // namespace

// A user limited to the trade cost centres (4…) graphs their postings alone: every builder's
// figures equal the plain sums over those cost centres, and the ranked graph by cost centre
// names none of the others.
TEST(DemoYear, AUserLimitedToSomeCostCentresGraphsOnlyThem)
{
    graphtest::openDemo();
    core::settings().dnFilter = QStringLiteral("nalog like '4%'");
    const QString own = QStringLiteral(" AND p.strm IN (SELECT nalog FROM tol.NALOGI WHERE nalog LIKE '4%')");
    {
        const auto [ours, plain] = monthlyLegend(own);
        EXPECT_EQ(ours, plain);
    }
    for (const RankedCase &c : kRankedCases) {
        SCOPED_TRACE(std::string(c.key) + " " + QString(c.mode).toStdString());
        const GraphChoice choice = year2025(c.mode);
        auto rs = openGraphQuery(rankedLedger(vb::DateSerial(2025, 12, 31), vb::DateSerial(2025, 12, 31)),
                                 rankedQuery(c.kind, choice));
        ASSERT_TRUE(fillRanked(*rs, c.kind, choice, true, keyDescriptions(c.kind)));
        long long ours = 0;
        for (int s = 1; s <= graph().graphNS; ++s)
            ours += vb::CCur(graph().graphGD.at(s)).raw / 100;
        const QStringList total = plainRows(QStringLiteral("SELECT CAST(round(total(%1) * 100) AS INTEGER) FROM PROMET p %2 WHERE")
                                                .arg(c.amount, c.join)
                                            + where(c.mode) + own);
        ASSERT_EQ(total.size(), 1);
        EXPECT_NE(total[0], "0");
        EXPECT_EQ(QString::number(ours), total[0]);
        if (c.kind == GraphKind::STRM) {
            const LegendTable &L = legend();
            ASSERT_GT(L.legendRowCount, 0);
            for (int r = 1; r <= L.legendRowCount; ++r)
                EXPECT_TRUE(L.legendLabels[size_t(r)].startsWith(QLatin1Char('4'))) << L.legendLabels[size_t(r)].toStdString();
        }
    }
    core::resetGlobals();
}
