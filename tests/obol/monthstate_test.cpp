// The record of a built month (OBOL_MESECI) says what the build took of the ledger and of the
// direct postings; a month whose ledger changed since stays out of date until it is built again,
// whatever else rewrites part of its rows.
#include "obolfixture.h"

#include "core/period.h"
#include "obol/direktne.h"
#include "obol/kreirajobol.h"
#include "obol/monthrecord.h"

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

std::vector<obol::MonthOutOfDate> marchOutOfDate()
{
    return obol::monthsOutOfDate(d(1, 3, 2012), d(31, 3, 2012), core::MonthDays::AsCovered);
}

// "Kreiraj obol" of the cumulative statement for March 2012 whole.
void buildMarch(Firm &f, RecordingProgress &p)
{
    f.openKinds(obol::Mode::Cumulative);
    obol::BuildRequest r;
    r.mode = obol::Mode::Cumulative;
    r.imetab = obol::kKumulativni;
    r.tdatumod = d(1, 3, 2012);
    r.Mdatumdo = d(31, 3, 2012);
    r.Tabmesec = "201203";
    obol::Kreiraj_obol(f.state, r, p);
}

// The allocation's refresh of a month's direct rows records the direct postings as they are now;
// a ledger posting booked into the month after its build still shows the month as out of date.
TEST(MonthRecordState, ARefreshOfTheDirectRowsKeepsALaterLedgerPostingShowing)
{
    Firm f;
    f.posting("2012-03-10", "7600", "1100", 0, 100);
    RecordingProgress p;
    buildMarch(f, p);
    EXPECT_TRUE(marchOutOfDate().empty());

    f.posting("2012-03-11", "7600", "1100", 0, 50);
    ASSERT_EQ(marchOutOfDate().size(), 1u);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, izvor) VALUES ('2012-03-20','1100','602',7,'S')");
    Choices ch;
    ch.lvl = obol::Level::Enomestno;
    f.openKinds(obol::Mode::Cumulative);
    obol::Kreiraj_obolDirektne(f.state, ch, p, obol::kKumulativni, d(1, 3, 2012), d(31, 3, 2012), "201203", "201203");
    const auto out = marchOutOfDate();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().why, obol::MonthOutOfDate::LedgerChanged);

    // Built again, the month is current, the direct posting included.
    buildMarch(f, p);
    EXPECT_TRUE(marchOutOfDate().empty());
}

// A month an earlier version built and recorded (the number, debit and credit and last booking of
// every posting of its days) stays current while its days' postings stand, and is out of date once
// one of them changes, as that version judged it.
TEST(MonthRecordState, AMonthRecordedByTheEarlierVersionIsJudgedAsItWasRecorded)
{
    Firm f;
    f.posting("2012-03-10", "7600", "1100", 0, 100);
    f.posting("2012-03-12", "6000", "1100", 40, 0);
    RecordingProgress p;
    buildMarch(f, p);
    f.sql("ZEV.MDB", "UPDATE OBOL_MESECI SET KNJIZB=2, DEBET=40, KREDIT=100, SPREMEMBA='' WHERE MESEC='201203'");
    EXPECT_TRUE(marchOutOfDate().empty());

    f.sql("GK.MDB", "UPDATE PROMET SET sitdebet=41 WHERE konto='6000'");
    const auto out = marchOutOfDate();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().why, obol::MonthOutOfDate::LedgerChanged);
}

} // namespace
