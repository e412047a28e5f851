// The request of the issues of material.
#include "sales_reports/izdaje.h"

#include "platform/vb/datetime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

#include "support/qstringprint.h"

using namespace sales_reports;

namespace {
// The index is the parameter's position from zero. Dates are not read through this helper but
// compared by their serial.
QString el(const ledger_reports::Request &r, int i) { return r.params[size_t(i)].toString(); }
// The condition that elements 1 and 10 share when no criteria are given. It ends without a blank
// because the criteria appended to it bring their own.
const QString kBase = "& promet.STATUS<>'S'  and (promet.sifradok='IZD')";

class Izdaje : public ::testing::Test {
protected:
    // The clock is fixed because parameters 14 and 15 fall back to the current day when no date is
    // entered.
    void SetUp() override { vb::setClockForTesting(QDateTime(QDate(2025, 5, 12), QTime(10, 0))); }
    // Replaces the fixed moment with a null one, so that 12 May 2025 is not left behind for tests
    // that run later in the same process.
    void TearDown() override { vb::setClockForTesting(QDateTime()); }
};
} // namespace

TEST_F(Izdaje, AllEmpty)
{
    const auto r = buildIzdaje(IzdajeInput{});
    EXPECT_EQ(r.name, "POR_IZDmat");
    EXPECT_EQ(el(r, 0), " Ureditev po: nazivih\r\n");
    EXPECT_EQ(el(r, 1), kBase);
    EXPECT_EQ(el(r, 10), kBase);
    for (int i : {4, 5, 7, 8, 9})
        EXPECT_EQ(el(r, i), "& ") << i;
    EXPECT_EQ(el(r, 6), " ");
    // "true" is a neutral first term: criteria can follow it with "and", as in "& true  and
    // ident>='A1'".
    EXPECT_EQ(el(r, 11), "& true ");
    EXPECT_TRUE(r.params[12].isEmpty());
    EXPECT_TRUE(r.params[13].isEmpty());
    // The clock says 10:00, yet the expected serial is that of the bare day, so no time of day may
    // get into the parameter.
    EXPECT_EQ(r.params[14].toDate().serial, vb::DateSerial(2025, 5, 12).serial);
    EXPECT_EQ(r.params[15].toDate().serial, vb::DateSerial(2025, 5, 12).serial);
}

TEST_F(Izdaje, Criteria)
{
    IzdajeInput in;
    // Just the end date is entered. The bound is the following day, here across a month's end:
    // 31.01.2012 becomes datumdok<1.2.2012.
    in.datumdo = "31.01.2012";
    in.skl[0] = "01";
    in.artikli[0] = "A1";
    in.artikli[1] = "A9";
    in.nalog = "O'Neil";
    in.nalopis = "";
    in.priceType = 1;
    in.byName = false;
    in.descending = true;
    const auto r = buildIzdaje(in);
    EXPECT_EQ(el(r, 1), kBase + " and  promet.datumdok<datevalue('1.2.2012')  and  promet.skl='01'  and  "
                                "promet.ident>='A1' and  promet.ident<='A9' ");
    // Element 10 takes the warehouse and article conditions of element 1 but not the date bound.
    // Elements 11 and 8 repeat them without the table name.
    EXPECT_EQ(el(r, 10), kBase + " and  promet.skl='01'  and  promet.ident>='A1' and  promet.ident<='A9' ");
    EXPECT_EQ(el(r, 11), "& true  and  ident>='A1' and  ident<='A9' ");
    EXPECT_EQ(el(r, 8), "&  and  skl='01' ");
    // The quote is doubled inside the SQL of elements 4 and 5, but stays single in element 6,
    // which is text to be printed.
    EXPECT_EQ(el(r, 4), "& and GLADOK.nalog like 'O''Neil%' ");
    EXPECT_EQ(el(r, 5), "& and nalog like 'O''Neil%' ");
    EXPECT_EQ(el(r, 6), " Stroškovno mesto: O'Neil ");
    EXPECT_EQ(el(r, 3), "& Promet.Cena ");
    EXPECT_EQ(el(r, 2), "& id DESC");
    EXPECT_EQ(el(r, 0), "Obdobje do: 31.01.2012   \r\nSkladišče: 01   Artikli od: A1 do: A9     \r\nUreditev po: "
                        "šifri\r\n");
    EXPECT_EQ(r.params[15].toDate().serial, vb::DateSerial(2012, 1, 31).serial);
    // The entered end date reaches parameter 15 alone; parameter 14 keeps the day of the clock.
    EXPECT_EQ(r.params[14].toDate().serial, vb::DateSerial(2025, 5, 12).serial);
}
