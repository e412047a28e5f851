// The shared stock connection: opened by the first hold, closed by the last, reopened after.
#include "codelistsfixture.h"
#include "core/stockconnection.h"
#include "platform/vb/error.h"

namespace {

TEST(StockConnection, SharedByHoldsAndClosedByTheLast)
{
    codelisttest::Firm firm;
    auto first = core::acquireStockConnection();
    ASSERT_TRUE(first);
    {
        core::StockConnectionHold second;
        EXPECT_EQ(second.connection(), first);
        EXPECT_EQ(core::stockConnectionHolds(), 2);
    }
    EXPECT_EQ(core::connections().cnGax, first);
    core::releaseStockConnection();
    EXPECT_EQ(core::stockConnectionHolds(), 0);
    EXPECT_FALSE(core::connections().cnGax);
    core::releaseStockConnection(); // an extra release does nothing
    EXPECT_EQ(core::stockConnectionHolds(), 0);
    core::StockConnectionHold again;
    EXPECT_TRUE(again.connection());
    EXPECT_NE(again.connection(), first);
}

TEST(StockConnection, AFailedOpenHoldsNothing)
{
    codelisttest::Firm firm;
    core::settings().gaxConnStr = codelisttest::jet(firm.file("missing/none.MDB"));
    EXPECT_THROW(core::acquireStockConnection(), vb::Error);
    EXPECT_EQ(core::stockConnectionHolds(), 0);
}

} // namespace
