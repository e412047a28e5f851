// The shared stock connection: opened by the first hold, closed by the last, reopened after.
#include "codelistsfixture.h"
#include "core/stockconnection.h"
#include "platform/db/connection.h"
#include "platform/vb/error.h"

namespace {

// Both ways of holding feed one count: the plain acquire makes 1, the hold object 2, and the end
// of its block brings it back to 1, so the connection is still open (State 1) until the explicit
// release takes it to 0.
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
    EXPECT_EQ(first->State(), 1);
    core::releaseStockConnection();
    EXPECT_EQ(core::stockConnectionHolds(), 0);
    EXPECT_EQ(first->State(), 0);
    core::releaseStockConnection(); // an extra release does nothing
    EXPECT_EQ(core::stockConnectionHolds(), 0);
    core::StockConnectionHold again;
    EXPECT_EQ(again.connection()->State(), 1);
}

TEST(StockConnection, AConnectionOpenBeforeTheFirstHoldStaysOpen)
{
    codelisttest::Firm firm;
    auto cn = db::Connection::create();
    cn->Open(core::settings().gaxConnStr);
    // The hold finds this open connection in place and uses it. Since the hold did not open it,
    // its end must not close it.
    core::connections().cnGax = cn;
    {
        core::StockConnectionHold hold;
        EXPECT_EQ(hold.connection(), cn);
    }
    EXPECT_EQ(cn->State(), 1);
}

TEST(StockConnection, AFailedOpenHoldsNothing)
{
    codelisttest::Firm firm;
    // The folder does not exist, so the open throws; the count must stay 0.
    core::settings().gaxConnStr = codelisttest::jet(firm.file("missing/none.MDB"));
    EXPECT_THROW(core::acquireStockConnection(), vb::Error);
    EXPECT_EQ(core::stockConnectionHolds(), 0);
}

} // namespace
