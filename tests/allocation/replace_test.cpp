// What a run replaces: the own database of an older version gets the columns of an allocation's
// days; its rows have none, so none is taken for a month: each is asked about by its date and
// amount before it is deleted. The year-to-date run keeps to one year.
#include "allocation/defaultrun.h"
#include "allocation/utilityruns.h"
#include "utilityfixture.h"

using alloctest::Firm;
using alloctest::StubHost;
using alloctest::UtilityFirm;

TEST(AllocationReplace, AnOlderOwnDatabaseGetsTheDaysAndItsRowsAreAskedAboutByTheirDates)
{
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        Firm f;
        f.sql("ZEV.MDB", "ALTER TABLE obol DROP COLUMN DelitevOd; ALTER TABLE obol DROP COLUMN DelitevDo;");
        f.centre(QStringLiteral("1"), "0", "1");
        f.centre(QStringLiteral("1010"), "0");
        f.centre(QStringLiteral("9100"), "1");
        f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 100);
        f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 10);
        const bool old = true;
        f.obolRow("2011-03-31", QStringLiteral("9100"), QStringLiteral("601"), 7, "R", QStringLiteral("ročno"), old);
        f.obolRow("2011-03-15", QStringLiteral("1010"), QStringLiteral("602"), 2, "R", QStringLiteral("ročno"), old);
        f.obolRow("2011-02-28", QStringLiteral("1010"), QStringLiteral("602"), 3, "R", QStringLiteral("ročno"), old);
        f.obolRow("2010-12-31", QStringLiteral("1010"), QStringLiteral("602"), 4, "R", QStringLiteral("ročno"), old);
        StubHost host;
        host.od = QStringLiteral("20.03.2011");
        ui::TestPrompter p;
        p.answer(answer);
        if (answer == ui::vbYes)
            p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        // An allocation whose date lies within the run's days is named by its date (it may reach
        // back to January 1) and the amount it closed; those dated before the run's days (of
        // February, of a part of March, of the year before) do not cover them.
        ASSERT_FALSE(p.texts().isEmpty());
        EXPECT_EQ(p.texts().first(),
                  QStringLiteral("Delitev za obdobje 20.03.2011 - 31.03.2011 se prekriva s prejšnjo delitvijo, ki je ne "
                                 "more nadomestiti samo za svoje dni:\r\n"
                                 "delitev z dne 31.03.2011 brez zapisanega obdobja (lahko sega do 01.01.2011), zaprto 7,00\r\n"
                                 "Prejšnja delitev bo izbrisana v celoti, tudi za dneve izven obdobja. Želiš kljub temu "
                                 "nadaljevati?"));
        if (answer == ui::vbNo) {
            EXPECT_EQ(f.obol().size(), 4);
            EXPECT_TRUE(host.calls.isEmpty());
            continue;
        }
        EXPECT_EQ(f.obol(), (QStringList{"15.03.2011|1010|602|2.00|ročno|R|NULL|NULL",
                                         "28.02.2011|1010|602|3.00|ročno|R|NULL|NULL",
                                         "31.12.2010|1010|602|4.00|ročno|R|NULL|NULL",
                                         "31.03.2011|9100|601|100.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                                         "31.03.2011|1010|602|100.00|STROŠKI REŽIJE|R|NULL|NULL"}));
        QStringList days;
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("SELECT DelitevOd, DelitevDo FROM obol WHERE DelitevOd IS NOT NULL"),
                 core::connections().cnZevShape, db::adOpenStatic, db::adLockReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            days << vb::Format(rs->fieldValue(0), QStringLiteral("dd.mm.yyyy")) + QLatin1Char('-') +
                        vb::Format(rs->fieldValue(1), QStringLiteral("dd.mm.yyyy"));
        EXPECT_EQ(days, (QStringList{"20.03.2011-31.03.2011", "20.03.2011-31.03.2011"}));
    }
}

// The year to date is the end date's year: a period that reaches into another year is refused
// before anything changes (it would delete the earlier year's allocation and write none).
TEST(AllocationReplace, TheYearToDateRefusesAPeriodOfTwoYears)
{
    UtilityFirm f;
    f.month("7100", "201", "S", nullptr, 500, "202611");
    f.obolRow("2026-11-30", "1010", "606", 300, "S");
    const QStringList before = f.snapshot();
    StubHost host;
    host.od = QStringLiteral("01.11.2026");
    host.dd = QStringLiteral("31.01.2027");
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::utilityYearToDate(host, false);
    EXPECT_EQ(p.texts(), QStringList{"Obdobje delitve od začetka leta mora biti v enem letu: od 01.11.2026 do "
                                     "31.01.2027 sega v dve leti. Delitev ni izvedena."});
    EXPECT_EQ(f.snapshot(), before);
    EXPECT_TRUE(host.calls.isEmpty());
}
