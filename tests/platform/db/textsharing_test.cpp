// The texts of a column read whole are kept once per distinct value however many distinct values
// the column has (a firm's partners or articles by the thousand), while a column of ever new
// texts stops growing its table.
#include "platform/db/fixture.h"

#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>
#include <string>

namespace textsharing {

TEST(TextSharing, ThousandsOfDistinctNamesAreKeptOnceEach)
{
    const int names = 6000, rows = 48000;
    const struct {
        const char *order;
        std::function<int(int)> name; // the name of row r
    } orders[] = {
        {"each new in the first rows", [&](int r) { return int((long long)r * 7919 % names); }},
        {"scattered", [&](int r) { return int(((unsigned long long)r * 2654435761ULL >> 7) % names); }},
    };
    for (const auto &o : orders) {
        SCOPED_TRACE(o.order);
        dbtest::Fixture fx;
        std::string sql = "CREATE TABLE T (A INTEGER, PARTNER VARCHAR(50), DOK VARCHAR(20)); BEGIN;";
        for (int r = 0; r < rows; ++r)
            sql += "INSERT INTO T VALUES (" + std::to_string(r) + ", 'Poslovni partner d.o.o. " + std::to_string(o.name(r))
                   + "', 'IZD-" + std::to_string(1000000 + r) + "');";
        sql += "COMMIT;";
        fx.create(QStringLiteral("T.MDB"), QString::fromStdString(sql));
        auto cn = fx.open(QStringLiteral("T.MDB"));
        auto rs = dbtest::openQuery(cn, QStringLiteral("SELECT A, PARTNER, DOK FROM T ORDER BY A"));
        std::set<const QChar *> partnerTexts;
        std::set<int> distinct;
        long r = 0;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext(), ++r) {
            const QString partner = rs->Fields(QStringLiteral("PARTNER")).Value().toString();
            ASSERT_EQ(partner, QStringLiteral("Poslovni partner d.o.o. %1").arg(o.name(int(r)))) << r;
            ASSERT_EQ(rs->Fields(QStringLiteral("DOK")).Value().toString(), QStringLiteral("IZD-%1").arg(1000000 + r)) << r;
            partnerTexts.insert(partner.constData());
            distinct.insert(o.name(int(r)));
        }
        EXPECT_EQ(r, rows);
        // Each partner once, and once more at most for the texts read while the column paused.
        EXPECT_LE(partnerTexts.size(), 2 * distinct.size()) << partnerTexts.size() << " texts of " << distinct.size();
    }
}

// A column that stopped looking its texts up (ever new ones first) and a long text column share
// a text with the row before only where it is the same text: runs of one value share one string,
// and values of the same length that differ stay apart.
TEST(TextSharing, ARunOfOneValueSharesTheRowBeforesText)
{
    const int rows = 30000, fresh = 20000; // the fresh values fill the table past its allowance
    const auto doc = [&](int r) {
        return r < fresh ? QStringLiteral("N-%1").arg(r, 6, 10, QLatin1Char('0'))
                         : QStringLiteral("R-%1").arg(r / 5, 6, 10, QLatin1Char('0'));
    };
    const auto memo = [](int r) { return QStringLiteral("Opomba št. %1").arg(r / 4 % 10); };
    dbtest::Fixture fx;
    std::string sql = "CREATE TABLE T (A INTEGER, D VARCHAR(20), M LONGTEXT); BEGIN;";
    for (int r = 0; r < rows; ++r)
        sql += "INSERT INTO T VALUES (" + std::to_string(r) + ", '" + doc(r).toStdString() + "', '"
               + memo(r).toStdString() + "');";
    sql += "COMMIT;";
    fx.create(QStringLiteral("T.MDB"), QString::fromStdString(sql));
    auto cn = fx.open(QStringLiteral("T.MDB"));
    auto rs = dbtest::openQuery(cn, QStringLiteral("SELECT A, D, M FROM T ORDER BY A"));
    QString prevDoc, prevMemo;
    int r = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext(), ++r) {
        const QString d = rs->Fields(QStringLiteral("D")).Value().toString();
        const QString m = rs->Fields(QStringLiteral("M")).Value().toString();
        ASSERT_EQ(d, doc(r)) << r;
        ASSERT_EQ(m, memo(r)) << r;
        if (r > fresh && doc(r) == doc(r - 1))
            EXPECT_EQ(d.constData(), prevDoc.constData()) << r;
        if (r > 0 && memo(r) == memo(r - 1))
            EXPECT_EQ(m.constData(), prevMemo.constData()) << r;
        prevDoc = d;
        prevMemo = m;
    }
    EXPECT_EQ(r, rows);
}

// A column of many distinct names in random order (200,000 over a million rows, each name about
// five times): the values found in its table pay for its growth, so the names are kept far fewer
// times than the rows, where the column once gave up sharing early and kept a text for nearly
// every row, more than it took not to share at all.
TEST(TextSharing, ManyDistinctNamesInRandomOrderAreSharedAsTheirRepeatsPayForIt)
{
    constexpr int kRows = 1000000, kNames = 200000;
    std::mt19937 random(107);
    std::vector<int> names(kRows);
    for (int &n : names)
        n = int(random() % kNames);
    dbtest::Fixture fx;
    fx.create(QStringLiteral("T.MDB"), QStringLiteral("CREATE TABLE T (A INTEGER, PARTNER VARCHAR(50));"));
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(fx.path(QStringLiteral("T.MDB")).toUtf8().constData(), &h), SQLITE_OK);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO T VALUES (?1, ?2)", -1, &st, nullptr);
        for (int r = 0; r < kRows; ++r) {
            const std::string name = "Poslovni partner d.o.o. " + std::to_string(100000 + names[size_t(r)]);
            sqlite3_bind_int(st, 1, r);
            sqlite3_bind_text(st, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    auto cn = fx.open(QStringLiteral("T.MDB"));
    auto rs = dbtest::openQuery(cn, QStringLiteral("SELECT A, PARTNER FROM T ORDER BY A"));
    std::unordered_set<const QChar *> texts;
    texts.reserve(size_t(kRows));
    int r = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext(), ++r) {
        const QString partner = rs->Fields(QStringLiteral("PARTNER")).Value().toString();
        ASSERT_EQ(partner, QStringLiteral("Poslovni partner d.o.o. %1").arg(100000 + names[size_t(r)])) << r;
        texts.insert(partner.constData());
    }
    EXPECT_EQ(r, kRows);
    EXPECT_LE(texts.size(), size_t(kRows) * 6 / 10) << texts.size() << " texts of " << kRows << " rows";
}

} // namespace textsharing
