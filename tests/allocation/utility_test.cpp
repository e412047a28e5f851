// The pro-rata shares of the utility runs and the literals of their statements.
#include "allocation/utility.h"

#include <gtest/gtest.h>

#include <ostream>

namespace allocation {
inline void PrintTo(const Share &s, std::ostream *os)
{
    *os << s.strm.toStdString() << " " << s.znesek.toDouble();
}
} // namespace allocation

namespace {

using namespace allocation;

vb::Currency money(double d)
{
    return vb::Currency::fromDouble(d);
}

TEST(UtilityShares, RoundingAndZeroBases)
{
    const struct {
        double amount;
        std::vector<Basis> bases;
        double total;
        std::vector<Share> want;
    } cases[] = {
        {800, {{"A", money(300)}, {"B", money(100)}}, 400, {{"A", money(600)}, {"B", money(200)}}},
        // The cent left over goes to the largest share (the first of equal ones): the shares add
        // up to the amount.
        {100, {{"A", money(1)}, {"B", money(1)}, {"C", money(1)}}, 3, {{"A", money(33.34)}, {"B", money(33.33)}, {"C", money(33.33)}}},
        {100, {{"A", money(1)}, {"B", money(2)}, {"C", money(3)}}, 6, {{"A", money(16.67)}, {"B", money(33.33)}, {"C", money(50)}}},
        {-200, {{"A", money(1)}, {"B", money(1)}, {"C", money(1)}}, 3, {{"A", money(-66.66)}, {"B", money(-66.67)}, {"C", money(-66.67)}}},
        // Halves to the even cent, then the remainder.
        {0.25, {{"A", money(5)}, {"B", money(5)}}, 10, {{"A", money(0.13)}, {"B", money(0.12)}}},
        {0.25, {{"A", money(4)}, {"B", money(6)}}, 10, {{"A", money(0.1)}, {"B", money(0.15)}}},
        // A zero basis gets no row; a tiny basis gets a row of 0.00.
        {10, {{"A", money(0)}, {"B", money(0.0001)}, {"C", money(999.9999)}}, 1000, {{"B", money(0)}, {"C", money(10)}}},
        // A negative amount gives negative shares; a total of 0 gives none.
        {-300, {{" A ", money(1)}, {"B", money(2)}}, 3, {{"A", money(-100)}, {"B", money(-200)}}},
        {300, {{"A", money(1)}}, 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(proRataShares(money(c.amount), c.bases, money(c.total)), c.want) << c.amount;
}

TEST(UtilityStatements, DataLiteralsHaveTheirQuotesDoubled)
{
    EXPECT_EQ(monthly::headInternalShares("O'K", "01.03.2011", "31.03.2011", "30'00"),
              "SELECT SUM(ZNESEK) AS RPLACE from  obol  where izvor='S'  AND VS='O''K' and "
              "datum>=datevalue('01.03.2011') and datum <= datevalue('31.03.2011')  AND STRM='30''00' ");
    EXPECT_TRUE(corrections::sectorCancel("201201", "201203", "9'1").contains("skonto='9''1'"));
    EXPECT_TRUE(corrections::internalCentres("201201", "201203", "9'1").contains("SKONTO='9''1'"));
    EXPECT_TRUE(corrections::headSums("201201", "201203", "30'0").contains("STRM='30''0'"));
    EXPECT_EQ(yearly::Months({"2012", "201203", false}).where(), " left(mesec,4)='2012' and  mesec<='201203' ");
    EXPECT_EQ(yearly::Months({"2012", "201203", true}).where(), " mesec='201203' ");
    EXPECT_EQ(yearSectors().last(), "40");
    EXPECT_EQ(monthSectors().size(), 8);
}

} // namespace
