// The monthly graph over generated periods (fixed seeds) of the demo firm whose working year is
// 2025 and whose archive holds 2024: inside the working year, in the archive, straddling the two,
// straddling the working year's end and after it, whole and part months. Each month of the graph
// equals plain SQL over the one ledger file that holds that month, to the cent; a period reaching
// months no file holds is refused naming them.
#include "demofirm.h"

#include "graphs/graffill.h"
#include "graphs/grafquery.h"

#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

namespace {

// The month rows "yyyy/m|debit|credit" (in cents) of the postings a graph of costs and revenues
// takes, from `from` to `to` of one ledger file of the demo firm.
QStringList monthsOfFile(const char *file, const QDate &from, const QDate &to)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QDir(graphtest::demoFolder()).filePath(QString::fromLatin1(file)).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const QString sql =
        QStringLiteral("SELECT CAST(strftime('%Y', dur) AS INTEGER) || '/' || CAST(strftime('%m', dur) AS INTEGER),"
                       " CAST(round(total(sitdebet) * 100) AS INTEGER), CAST(round(total(sitkredit) * 100) AS INTEGER)"
                       " FROM PROMET p WHERE date(dur) BETWEEN '%1' AND '%2' AND NOT p.temeljnica LIKE 'Z4_%'"
                       " AND NOT p.temeljnica LIKE 'Z7_%' AND p.status<>'S' AND (p.konto LIKE '4%' OR p.konto LIKE '7%')"
                       " AND NOT p.konto LIKE '49%' AND NOT p.konto LIKE '700%' AND NOT p.konto LIKE '720%'"
                       " AND NOT p.konto LIKE '730%' GROUP BY strftime('%Y%m', dur) ORDER BY strftime('%Y%m', dur)")
            .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    QStringList out;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QStringLiteral("%1|%2|%3")
                   .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))))
                   .arg(sqlite3_column_int64(st, 1))
                   .arg(sqlite3_column_int64(st, 2));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The same over the period, each month from the file that holds it: 2024 from the archive, 2025
// from the working year's ledger.
QStringList expectedMonths(const QDate &from, const QDate &to)
{
    QStringList out;
    if (from.year() <= 2024)
        out << monthsOfFile("GKARH.MDB", from, std::min(to, QDate(2024, 12, 31)));
    if (to.year() >= 2025)
        out << monthsOfFile("GK.MDB", std::max(from, QDate(2025, 1, 1)), to);
    return out;
}

std::pair<QDate, QDate> randomPeriod(std::mt19937 &g)
{
    static const int starts[][2] = {{2025, 2}, {2025, 9}, {2024, 4}, {2024, 10}, {2025, 11}, {2026, 2}};
    const auto &s = starts[g() % std::size(starts)];
    const QDate od(s[0], s[1], g() % 2 ? 1 : 1 + int(g() % 25));
    const QDate last = od.addMonths(int(g() % 5));
    const QDate end(last.year(), last.month(), last.daysInMonth());
    return {od, g() % 2 ? end : std::max(od, end.addDays(-int(g() % 20)))};
}

} // namespace

TEST(GraphsOverGeneratedPeriods, EveryMonthIsThePlainSumOfTheFileHoldingItOrTheMonthsAreNamed)
{
    graphtest::openDemo();
    int drawn = 0, refused = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 g(seed);
        const auto [od, dd] = randomPeriod(g);
        SCOPED_TRACE((od.toString(Qt::ISODate) + QStringLiteral(" - ") + dd.toString(Qt::ISODate)).toStdString());
        graphs::GraphChoice c;
        c.mode = 'R';
        c.datumod = od.toString(QStringLiteral("dd.MM.yyyy"));
        c.datumdo = dd.toString(QStringLiteral("dd.MM.yyyy"));
        const vb::Date from = vb::DateSerial(od.year(), od.month(), od.day()), to = vb::DateSerial(dd.year(), dd.month(), dd.day());
        if (dd.year() > 2025) {
            ++refused;
            const QString first = std::max(od, QDate(2026, 1, 1)).toString(QStringLiteral("MM.yyyy"));
            try {
                graphs::periodLedgers(from, to);
                ADD_FAILURE() << "a period after the working year is read";
            } catch (const vb::Error &e) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("Meseci ") + first)) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(QStringLiteral("za delovnim letom 2025"))) << e.description().toStdString();
            }
            continue;
        }
        ++drawn;
        auto rs = graphs::openGraphQuery(graphs::periodLedgers(from, to), graphs::monthlyQuery(c), graphs::GraphKind::MES);
        // A period without postings draws nothing (the window says so).
        if (!graphs::fillMonthly(*rs, c, true)) {
            EXPECT_EQ(expectedMonths(od, dd), QStringList());
            continue;
        }
        const graphs::LegendTable &L = graphs::legend();
        QStringList ours;
        for (int r = 1; r <= L.legendRowCount; ++r)
            ours << L.legendLabels[size_t(r)] + QLatin1Char('|') + QString::number(L.legendAmounts[size_t(r)].raw / 100) +
                        QLatin1Char('|') + QString::number(L.legendAmounts2[size_t(r)].raw / 100);
        EXPECT_EQ(ours, expectedMonths(od, dd));
    }
    EXPECT_GT(drawn, 5);
    EXPECT_GT(refused, 2);
    core::resetGlobals();
}
