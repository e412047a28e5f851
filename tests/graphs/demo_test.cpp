// The builders on the demo year against the same sums computed with plain SQL.
#include "demofirm.h"

#include "graphs/graffill.h"
#include "graphs/grafquery.h"

#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace graphs;

namespace {

// The postings of the demo year that the graphs take: costs ("O", "R") or revenues ("P"), as the
// statement takes them (postings of status 'S' left out).
QString where(QChar mode)
{
    return QStringLiteral(" dur >= '2025-01-01' AND dur <= '2025-12-31'"
                          " AND NOT p.temeljnica LIKE 'Z4_%' AND NOT p.temeljnica LIKE 'Z7_%' AND p.status<>'S'")
           + (mode == QLatin1Char('P') ? QStringLiteral(" AND p.konto LIKE '7%'")
                                       : QStringLiteral(" AND (p.konto LIKE '4%' OR p.konto LIKE '7%') AND NOT p.konto LIKE '49%'"))
           + QStringLiteral(" AND NOT p.konto LIKE '700%' AND NOT p.konto LIKE '720%' AND NOT p.konto LIKE '730%'");
}

QStringList rowsOf(sqlite3 *db, const QString &sql);

// Rows of a query on the demo ledger with plain SQLite (the code lists attached as tol).
QStringList plainRows(const QString &sql)
{
    const QDir d(graphtest::demoFolder());
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(d.filePath("GK.MDB").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS tol").arg(d.filePath("TOLSIF.MDB"));
    EXPECT_EQ(sqlite3_exec(db, attach.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    return rowsOf(db, sql);
}

// The rows of `sql` on an open database, each as its columns joined by "|"; closes the database.
QStringList rowsOf(sqlite3 *db, const QString &sql)
{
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
    auto rs = openGraphQuery(periodLedgers(vb::DateSerial(2025, 1, 1), vb::DateSerial(2025, 12, 31)), monthlyQuery(c),
                             GraphKind::MES);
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
        auto rs = openGraphQuery(periodLedgers(vb::DateSerial(2025, 1, 1), vb::DateSerial(2025, 12, 31)),
                                 rankedQuery(c.kind, choice), c.kind);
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
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    core::user().userName = QStringLiteral("KOMERCIALA");
    const QString own = QStringLiteral(" AND p.strm IN (SELECT nalog FROM tol.NALOGI WHERE nalog LIKE '4%')");
    {
        const auto [ours, plain] = monthlyLegend(own);
        EXPECT_EQ(ours, plain);
        // The graph says whose cost centres it sums, never "all cost centres".
        EXPECT_EQ(graph().graphTitles[itemBT], QString::fromUtf8("STROŠKOVNA MESTA UPORABNIKA KOMERCIALA - VSI STROŠKI/PRIHODKI"));
    }
    for (const RankedCase &c : kRankedCases) {
        SCOPED_TRACE(std::string(c.key) + " " + QString(c.mode).toStdString());
        const GraphChoice choice = year2025(c.mode);
        auto rs = openGraphQuery(periodLedgers(vb::DateSerial(2025, 1, 1), vb::DateSerial(2025, 12, 31)),
                                 rankedQuery(c.kind, choice), c.kind);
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
        EXPECT_TRUE(graph().graphTitles[itemBT].endsWith(QString::fromUtf8(" - STROŠKOVNA MESTA UPORABNIKA KOMERCIALA")))
            << graph().graphTitles[itemBT].toStdString();
        if (c.kind == GraphKind::STRM) {
            const LegendTable &L = legend();
            ASSERT_GT(L.legendRowCount, 0);
            for (int r = 1; r <= L.legendRowCount; ++r)
                EXPECT_TRUE(L.legendLabels[size_t(r)].startsWith(QLatin1Char('4'))) << L.legendLabels[size_t(r)].toStdString();
        }
    }
    core::resetGlobals();
}

namespace {

// Rows of a query over the postings of both the demo's files, the archive's (2024) and the
// working year's (2025), as one table `p` (the code lists attached as tol).
QStringList plainRowsOfBothYears(const QString &sql)
{
    const QDir d(graphtest::demoFolder());
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const QString setup = QStringLiteral("ATTACH DATABASE '%1' AS gk; ATTACH DATABASE '%2' AS arh; ATTACH DATABASE '%3' AS tol;"
                                         " CREATE TEMP VIEW PROMET AS SELECT konto, strm, dur, temeljnica, status, sitdebet, sitkredit"
                                         " FROM gk.PROMET UNION ALL SELECT konto, strm, dur, temeljnica, status, sitdebet, sitkredit"
                                         " FROM arh.PROMET;")
                              .arg(d.filePath("GK.MDB"), d.filePath("GKARH.MDB"), d.filePath("TOLSIF.MDB"));
    EXPECT_EQ(sqlite3_exec(db, setup.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    return rowsOf(db, sql);
}

QString isoOf(const QString &field) { return QDate::fromString(field, "dd.MM.yyyy").toString(Qt::ISODate); }

} // namespace

// The working year, the archive's year and a period across both, each graphed from the files that
// hold its days, whatever the clock says: every month of the monthly graph and every group of a
// ranked graph equal the plain sums over both files.
TEST(DemoYear, EveryGraphOfAPeriodReadsTheFilesOfItsDays)
{
    graphtest::openDemo();
    vb::setClockForTesting(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const struct {
        const char *od, *dd;
        int months;
    } periods[] = {{"01.01.2025", "31.12.2025", 12}, {"01.01.2024", "31.12.2024", 12}, {"01.07.2024", "30.06.2025", 12}};
    for (const auto &p : periods) {
        SCOPED_TRACE(p.od);
        GraphChoice c;
        c.mode = 'R';
        c.datumod = QLatin1String(p.od);
        c.datumdo = QLatin1String(p.dd);
        const QString span = QStringLiteral(" dur >= '%1' AND dur <= '%2 23:59:59' AND ")
                                 .arg(isoOf(c.datumod), isoOf(c.datumdo));
        const auto ledgers = periodLedgers(vb::DateValue(vb::Variant(c.datumod)), vb::DateValue(vb::Variant(c.datumdo)));
        {
            auto rs = openGraphQuery(ledgers, monthlyQuery(c), GraphKind::MES);
            ASSERT_TRUE(fillMonthly(*rs, c, true));
            const LegendTable &L = legend();
            QStringList ours;
            for (int r = 1; r <= L.legendRowCount; ++r)
                ours << L.legendLabels[size_t(r)] + "|" + cents(L.legendAmounts[size_t(r)]) + "|"
                            + cents(L.legendAmounts2[size_t(r)]);
            const QStringList plain = plainRowsOfBothYears(
                QStringLiteral("SELECT CAST(strftime('%Y', dur) AS INTEGER) || '/' || CAST(strftime('%m', dur) AS INTEGER),"
                               " CAST(round(total(sitdebet) * 100) AS INTEGER), CAST(round(total(sitkredit) * 100) AS INTEGER)"
                               " FROM PROMET p WHERE")
                + span + where('R').mid(where('R').indexOf(QLatin1String("NOT p.temeljnica")))
                + " GROUP BY strftime('%Y%m', dur) ORDER BY strftime('%Y%m', dur)");
            EXPECT_EQ(plain.size(), p.months);
            EXPECT_EQ(ours, plain);
        }
        for (const RankedCase &rc : kRankedCases) {
            SCOPED_TRACE(std::string(rc.key) + " " + QString(rc.mode).toStdString());
            GraphChoice choice = c;
            choice.mode = rc.mode;
            auto rs = openGraphQuery(ledgers, rankedQuery(rc.kind, choice), rc.kind);
            ASSERT_TRUE(fillRanked(*rs, rc.kind, choice, true, keyDescriptions(rc.kind)));
            const LegendTable &L = legend();
            QStringList ours;
            for (int r = 1; r <= L.legendRowCount; ++r)
                ours << cents(L.legendAmounts[size_t(r)]);
            const QString w = where(rc.mode);
            const QStringList plain = plainRowsOfBothYears(
                QStringLiteral("SELECT CAST(round(total(%1) * 100) AS INTEGER) FROM PROMET p %2 WHERE").arg(rc.amount, rc.join)
                + span + w.mid(w.indexOf(QLatin1String("NOT p.temeljnica")))
                + QStringLiteral(" GROUP BY %1 ORDER BY 1 DESC").arg(rc.key));
            EXPECT_EQ(ours, plain);
        }
    }
    vb::setClockForTesting(QDateTime());
    core::resetGlobals();
}
