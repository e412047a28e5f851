// The key-table reckoning: closing rows, direct key rows, the general keys and their spread.
#include "allocation/keytable.h"

#include <QMap>

#include <gtest/gtest.h>

#include <ostream>

namespace allocation {
inline void PrintTo(const PlannedRow &r, std::ostream *os)
{
    *os << (r.kind == PlannedRow::Revenue ? "revenue " : "cost ") << r.strm.toStdString() << " "
        << r.znesek.toDouble() << " " << r.rstrm.toStdString();
}
inline void PrintTo(const KeyProblem &p, std::ostream *os)
{
    *os << p.key.toStdString() << ": " << p.reason.toStdString() << "; " << p.amount.toDouble();
}
} // namespace allocation

namespace {

using namespace allocation;

vb::Currency money(double d)
{
    return vb::Currency::fromDouble(d);
}

PlannedRow rev(const char *strm, double z)
{
    return {PlannedRow::Revenue, QString::fromUtf8(strm), money(z), {}};
}
PlannedRow cost(const char *strm, double z, const char *rstrm)
{
    return {PlannedRow::Cost, QString::fromUtf8(strm), money(z), QString::fromUtf8(rstrm)};
}

// A small firm: overhead centres 91 and 92, productive A, B and an unmarked C.
struct Plan {
    QMap<QString, CentreInfo> centres;
    QMap<QString, std::vector<KeyRow>> keys;
    QMap<QString, vb::Currency> x;
    KeyTableInput in;
    Plan()
    {
        centres["91"] = {"91", true, {0, 0, 0}};
        centres["92"] = {"92", true, {0, 0, 0}};
        centres["A"] = {"A", false, {0.5, 0.25, 0}};
        centres["B"] = {"B", false, {0.5, 0.75, 1}};
        centres["C"] = {"C", false, {0, 0, 0}};
        in.centre = [this](const QString &c) -> std::optional<CentreInfo> {
            if (!centres.contains(c))
                return std::nullopt;
            return centres[c];
        };
        in.keysOf = [this](const QString &c) { return keys.value(c); };
        for (const auto &c : centres)
            in.nalogi.push_back(c);
    }
    std::vector<PlannedRow> run(std::vector<CentreSums> sums, bool period = false)
    {
        in.sums = std::move(sums);
        if (period)
            in.xSum = [this](const QString &opis) -> std::optional<vb::Currency> {
                if (!x.contains(opis))
                    return std::nullopt;
                return x[opis];
            };
        return planKeyTable(in);
    }
};

TEST(KeyTablePlan, DirectRowAndGeneralKeySpread)
{
    Plan p;
    p.keys["91"] = {{"91", "A", 0.6}, {"91", "*2", 0.4}};
    // 1000 costs, 200 revenues: 800 closed, 480 to A directly, 320 into KLJUČ 2 spread 0.25/0.75.
    const auto rows = p.run({{"91", money(200), money(1000)}, {"A", money(5000), money(100)}});
    const std::vector<PlannedRow> want = {rev("91", 800), cost("A", 480, "91"), cost("A", 80, "KLJUČ 2"),
                                          cost("B", 240, "KLJUČ 2")};
    EXPECT_EQ(rows, want);
}

TEST(KeyTablePlan, CentresThatAreNotClosed)
{
    Plan p;
    // No costs, negative costs, a productive centre, an unknown centre: nothing at all.
    const auto rows = p.run({{"91", money(300), money(0)},
                             {"92", money(0), money(-5)},
                             {"A", money(0), money(700)},
                             {"ZZ", money(0), money(700)}});
    EXPECT_TRUE(rows.empty());
}

TEST(KeyTablePlan, WithoutKeyRowsEverythingGoesThroughKeyOne)
{
    Plan p;
    const auto rows = p.run({{"92", money(0), money(210)}});
    const std::vector<PlannedRow> want = {rev("92", 210), cost("A", 105, "KLJUČ 1"), cost("B", 105, "KLJUČ 1")};
    EXPECT_EQ(rows, want);
}

TEST(KeyTablePlan, RevenuesAboveCostsAndKeySumsBelowZero)
{
    Plan p;
    p.keys["91"] = {{"91", "A", 0.5}, {"91", "*2", 0.5}};
    p.keys["92"] = {{"92", "*1", 1.0}};
    // 91: costs 100, revenues 400 -> -300, -150 to A, -150 into KLJUČ 2; 92: 100 into KLJUČ 1.
    // The keys together are below 0: no key is spread, and each is listed with what it keeps
    // (closed -200, distributed -150).
    auto rows = p.run({{"91", money(400), money(100)}, {"92", money(0), money(100)}});
    std::vector<PlannedRow> want = {rev("91", -300), cost("A", -150, "91"), rev("92", 100)};
    EXPECT_EQ(rows, want);
    const QString together = QStringLiteral("splošni ključi dajo skupaj -50,00, zato se ne razdelijo");
    EXPECT_EQ(checkKeys(p.in), (std::vector<KeyProblem>{{"KLJUČ 1", together, money(-100)}, {"KLJUČ 2", together, money(150)}}));
    // With 92 at 200 the keys add up to 50: KLJUČ 1 is spread, the negative KLJUČ 2 is not
    // (closed -100, distributed 50).
    rows = p.run({{"91", money(400), money(100)}, {"92", money(0), money(200)}});
    want = {rev("91", -300), cost("A", -150, "91"), rev("92", 200), cost("A", 100, "KLJUČ 1"),
            cost("B", 100, "KLJUČ 1")};
    EXPECT_EQ(rows, want);
    EXPECT_EQ(checkKeys(p.in),
              (std::vector<KeyProblem>{{"KLJUČ 2", "ključ da skupaj -150,00, zato se ne razdeli", money(150)}}));
}

TEST(KeyTablePlan, FourDecimalsAndEmptyFactors)
{
    Plan p;
    p.keys["91"] = {{"91", "A", 0.333333}, {"91", "B", std::nullopt}, {"91", "", 0.5}, {"91", "*3", std::nullopt}};
    const auto rows = p.run({{"91", money(0), money(100)}});
    // 0.333333 x 100 = 33.3333; an empty factor charges 0.0000; a row without a target is passed
    // over; the empty factor adds nothing to KLJUČ 3, so nothing is spread.
    const std::vector<PlannedRow> want = {rev("91", 100), cost("A", 33.3333, "91"), cost("B", 0, "91")};
    EXPECT_EQ(rows, want);
    EXPECT_EQ(keyShare(0.333333, money(210)), money(69.9999));
}

TEST(KeyTablePlan, PeriodWindowSubtractsRowsOfOriginX)
{
    Plan p;
    p.keys["91"] = {{"91", "A", 0.5}, {"91", "*2", 0.5}};
    p.x[QStringLiteral("REŽIJA (91)")] = money(200);
    p.x[QStringLiteral("REŽIJA (KLJUČ 2)")] = money(100);
    // 1000 closed in full; 800 left to charge: 400 to A, 400 into KLJUČ 2, less 100 = 300.
    const auto rows = p.run({{"91", money(0), money(1000)}}, true);
    const std::vector<PlannedRow> want = {rev("91", 1000), cost("A", 400, "91"), cost("A", 75, "KLJUČ 2"),
                                          cost("B", 225, "KLJUČ 2")};
    EXPECT_EQ(rows, want);
    // The cumulative window reads none.
    EXPECT_EQ(p.run({{"91", money(0), money(1000)}}, false).size(), want.size());
}

} // namespace
