// The allocation rows of `obol`, the kinds of a stage and the deletes by origin.
#include "allocation/writers.h"
#include "allocfixture.h"

#include "platform/db/recordset.h"

using alloctest::Firm;
using alloctest::StubHost;

// Three rows go through one open row set, and the table is read back afterwards. The function
// called decides origin and text: pisistrosek gives R and "REŽIJA (...)", pisiKstrosek gives S and
// "PO KLJUČU(...)", each with its last argument in the brackets.
TEST(AllocationWriters, RowsAreWrittenAsPassedWithTheirOriginAndText)
{
    Firm f;
    StubHost host;
    // The writers take no date argument; the host's dd supplies it, so all three rows share this
    // day.
    host.dd = QStringLiteral("20.03.2011");
    auto rs = allocation::openObolAppend();
    // Currency counts ten-thousandths, so raw 123456 reads back as 12.3456 and raw -50000 as
    // -5.00. The spaces around " 1010 " are gone in the row read back, while the one before " 606"
    // stays.
    allocation::pisistrosek(*rs, host, QStringLiteral(" 1010 "), QStringLiteral("901"),
                            vb::Currency::fromRaw(123456), QStringLiteral("KLJUČ 2"));
    allocation::pisiKstrosek(*rs, host, QStringLiteral("2010"), QStringLiteral(" 606"), vb::Currency{},
                             QStringLiteral("9100"));
    allocation::pisistrosek(*rs, host, QStringLiteral("2020"), QStringLiteral("602"),
                            vb::Currency::fromRaw(-50000), QStringLiteral(" 9100"));
    // The row set stays open for the next row.
    EXPECT_EQ(rs->State(), db::adStateOpen);
    // Spaces inside the text count too: the key " 9100" keeps its leading space between the
    // brackets, and only the R text has a space before its bracket.
    EXPECT_EQ(f.obol(), (QStringList{
                            "20.03.2011|1010|901|12.3456|REŽIJA (KLJUČ 2)|R|NULL|NULL",
                            "20.03.2011|2010| 606|0.00|PO KLJUČU(9100)|S|NULL|NULL",
                            "20.03.2011|2020|602|-5.00|REŽIJA ( 9100)|R|NULL|NULL",
                        }));
}

TEST(AllocationWriters, KindsOfAStageTakeTheLastRowReadAndNameWhatIsMissing)
{
    // Rezija and InternaRezija both read tip R, so they find the same rows and differ only in the
    // messages for a missing kind.
    struct Case {
        allocation::KindStage stage;
        const char *tip;
        const char *noRevenue;
        const char *noExpense;
    };
    const Case cases[] = {
        {allocation::KindStage::Rezija, "R", "VRSTA PRIHODKA ZA REŽIJSKE PRIHODKE NI DEFINIRANA",
         "VRSTA ODHODKA ZA REŽIJSKE ODHODKE NI DEFINIRANA"},
        {allocation::KindStage::Sektor, "S", "VRSTA PRIHODKA ZA PRIHODKE  SEKTORJA NI DEFINIRANA",
         "VRSTA ODHODKA ZA ODHODKE SEKTORJA NI DEFINIRANA"},
        {allocation::KindStage::Kljuc, "K", "VRSTA PRIHODKA ZA  PRIHODKE PO KLJUČU NI DEFINIRANA",
         "VRSTA ODHODKA ZA REŽIJSKE ODHODKE PO KLJUČU NI DEFINIRANA"},
        {allocation::KindStage::InternaRezija, "R", "VRSTA PRIHODKA ZA INTERNE REŽIJSKE PRIHODKE NI DEFINIRANA",
         "VRSTA ODHODKA ZA INTERNE REŽIJSKE STROŠKE NI DEFINIRANA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tip);
        // A new Firm for each case, because the steps below empty OBOLVSP bit by bit.
        Firm f;
        // The text is compared exactly, including the blank after the closing quote.
        EXPECT_EQ(allocation::kindsQuery(c.stage), QStringLiteral("Select * from OBOLVSP where tip='%1' ").arg(c.tip));
        const QString tip = QString::fromLatin1(c.tip);
        // Two revenue kinds: the last one read wins; an expense kind without PO counts.
        f.sql("GK.MDB", QStringLiteral("DELETE FROM OBOLVSP; INSERT INTO OBOLVSP (vsp, PO, TIP) VALUES "
                                       "('801','P','%1'), ('802','P','%1'), ('803',NULL,'%1'), ('804','P','X')")
                            .arg(tip));
        {
            ui::TestPrompter p;
            // PO='P' marks a revenue kind: 801 is read first and replaced by 802. 803 has a null
            // PO and becomes the expense kind, and 804 is left out by its tip X.
            const auto k = allocation::readKinds(c.stage);
            ASSERT_TRUE(k.has_value());
            EXPECT_EQ(k->prihodek, QStringLiteral("802"));
            EXPECT_EQ(k->odhodek, QStringLiteral("803"));
        }
        // No expense kind.
        f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='803'");
        {
            ui::TestPrompter p;
            p.answer(ui::vbOK);
            // The revenue kinds 801 and 802 are still there, yet one missing half is enough to
            // give no result at all.
            EXPECT_FALSE(allocation::readKinds(c.stage).has_value());
            EXPECT_EQ(p.last().text, QString::fromUtf8(c.noExpense));
            EXPECT_EQ(p.last().title, QStringLiteral("Pomankljivi podatki"));
            EXPECT_EQ(p.last().style, ui::vbCritical);
        }
        // No kind at all: the revenue kind is named first.
        f.sql("GK.MDB", "DELETE FROM OBOLVSP");
        {
            ui::TestPrompter p;
            p.answer(ui::vbOK);
            EXPECT_FALSE(allocation::readKinds(c.stage).has_value());
            // The whole list of texts is compared, so this also shows that the missing expense
            // kind is not reported in a second message.
            EXPECT_EQ(p.texts(), QStringList{QString::fromUtf8(c.noRevenue)});
        }
    }
}

// First the SQL texts are compared to the letter, then the delete by origin is run against real
// rows to show which of them it spares.
TEST(AllocationWriters, DeletesReplaceOnlyTheRunsOwnRowsOfThePeriod)
{
    // Both bounds are inclusive, and the dates go to datevalue as day.month.year text.
    EXPECT_EQ(allocation::deleteObolSql(QStringLiteral("R"), QStringLiteral("01.03.2011"), QStringLiteral("31.03.2011")),
              QStringLiteral("delete * from  obol  where izvor='R' and datum>=datevalue('01.03.2011') and datum <= "
                             "datevalue('31.03.2011') "));
    EXPECT_EQ(allocation::deleteMonthKindSql(QStringLiteral("201103"), QStringLiteral("R")),
              QStringLiteral("delete * from OBOL_KUMULATIVNI where mesec='201103' and  tip='R' "));
    // Here the first argument is the table's name, put into the statement without quotes; only the
    // kind is a quoted value.
    EXPECT_EQ(allocation::deletePeriodKindSql(QStringLiteral("Obol_01032011_31032011"), QStringLiteral("S")),
              QStringLiteral("delete * from Obol_01032011_31032011 where tip='S' "));
    // A quote in a value is doubled.
    EXPECT_EQ(allocation::deleteMonthKindSql(QStringLiteral("2011'3"), QStringLiteral("R")),
              QStringLiteral("delete * from OBOL_KUMULATIVNI where mesec='2011''3' and  tip='R' "));

    Firm f;
    // On the last day of the period, so it must go: this row tests the upper bound.
    f.obolRow("2011-03-31", "1010", "602", 10, "R");
    f.obolRow("2011-03-10", "1010", "602", 11, "R");
    f.obolRow("2011-04-01", "1010", "602", 12, "R");  // after the period
    f.obolRow("2011-02-28", "1010", "602", 13, "R");  // before it
    // A null origin never satisfies izvor='R', so the row stays although its date lies in the
    // period.
    f.obolRow("2011-03-15", "1010", "602", 14, nullptr); // a user's row
    f.obolRow("2011-03-15", "1010", "604", 15, "S");  // another origin
    allocation::execZev(
        allocation::deleteObolSql(QStringLiteral("R"), QStringLiteral("01.03.2011"), QStringLiteral("31.03.2011")));
    // The amounts 10 to 15 identify the rows: 10 and 11 are gone, 12 to 15 remain in the order
    // they were inserted.
    EXPECT_EQ(f.obol(), (QStringList{
                            "01.04.2011|1010|602|12.00|ročno|R|NULL|NULL",
                            "28.02.2011|1010|602|13.00|ročno|R|NULL|NULL",
                            "15.03.2011|1010|602|14.00|ročno|NULL|NULL|NULL",
                            "15.03.2011|1010|604|15.00|ročno|S|NULL|NULL",
                        }));
}
