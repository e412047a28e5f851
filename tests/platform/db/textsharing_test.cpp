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

} // namespace textsharing
