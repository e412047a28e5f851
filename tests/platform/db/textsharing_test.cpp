// The texts of a column read whole are kept once per distinct value however many distinct values
// the column has (a firm's partners or articles by the thousand), while a column of ever new
// texts stops growing its table.
#include "platform/db/fixture.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <set>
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

} // namespace textsharing
