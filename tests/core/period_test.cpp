// The period of two date fields: start after end compared by day, and the words of a refusal.
#include "core/period.h"

#include "core/globals.h"
#include "platform/db/connection.h"

#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

// The rows hold a start, an end and the expected answer. Two equal days are a valid one-day
// period, so only a start on a later day is inverted; the last row also crosses a year end, where
// comparing day or month alone would go wrong.
TEST(Period, StartAfterEndByDay)
{
    const struct {
        // The serial counts days and its fraction is the time, so 1 March plus 0.75 is 18:00 on
        // that day. Compared as plain numbers it would lie after an end of 1 March 00:00, which is
        // why the comparison must drop the fraction.
        vb::Date od, dd;
        bool inverted;
    } cases[] = {
        {vb::DateSerial(2026, 3, 31), vb::DateSerial(2026, 3, 1), true},
        {vb::DateSerial(2026, 3, 1), vb::DateSerial(2026, 3, 31), false},
        {vb::DateSerial(2026, 3, 1), vb::DateSerial(2026, 3, 1), false},
        // A time of day on the start of a one-day period does not turn it round.
        {vb::Date{vb::DateSerial(2026, 3, 1).serial + 0.75}, vb::DateSerial(2026, 3, 1), false},
        {vb::DateSerial(2027, 1, 1), vb::DateSerial(2026, 12, 31), true},
    };
    // Both serials are printed on a failure, since the rows carry no name to tell them apart.
    for (const auto &c : cases)
        EXPECT_EQ(core::IsPeriodInverted(c.od, c.dd), c.inverted) << c.od.serial << " " << c.dd.serial;
}

// errorOf runs the call and hands back the error number, with the words in text. The three
// refusals share one number, so only the words show which check was hit.
TEST(Period, ReadingRefusesWithTheFieldOrThePeriodNamed)
{
    QString text;
    // There is no 32 March, and no field names are passed, so the refusal uses the default name of
    // the start field.
    EXPECT_EQ(testsupport::errorOf([] { core::ReadPeriod("32.03.2026", "31.03.2026", "Test"); }, &text),
              vb::err::InvalidPropertyValue);
    EXPECT_EQ(text, "V polju \"Obdobje od\" ni pravilen datum: \"32.03.2026\".");
    // The start is valid here, so the end is the field refused. Its single blank is quoted as an
    // empty text, and the name passed for it replaces the default.
    EXPECT_EQ(testsupport::errorOf([] { core::ReadPeriod("01.03.2026", " ", "Test", "Od:", "Do:"); }, &text),
              vb::err::InvalidPropertyValue);
    EXPECT_EQ(text, "V polju \"Do:\" ni pravilen datum: \"\".");
    // Both texts are dates by themselves; only their order is wrong, and the refusal speaks of the
    // period instead of a field.
    EXPECT_EQ(testsupport::errorOf([] { core::ReadPeriod("31.03.2026", "01.03.2026", "Test"); }, &text),
              vb::err::InvalidPropertyValue);
    EXPECT_EQ(text, "Obdobje se začne za svojim koncem (datum od je kasnejši od datuma do). Popravite datuma!");
    const core::PeriodDates p = core::ReadPeriod("01.03.2026", "31.03.2026", "Test");
    EXPECT_EQ(p.od.serial, vb::DateSerial(2026, 3, 1).serial);
    EXPECT_EQ(p.dd.serial, vb::DateSerial(2026, 3, 31).serial);

    // The windows' refusal: an information box titled "Opozorilo", naming the comparison period.
    ui::TestPrompter prompts;
    // The answer must be there before the call below opens its box.
    prompts.answer(ui::vbOK);
    // True means the period was refused. The name is passed in small letters and gets its capital
    // because it opens the sentence.
    EXPECT_TRUE(core::RefuseInvertedPeriod(vb::DateSerial(2025, 3, 31), vb::DateSerial(2025, 3, 1),
                                           "primerjalno obdobje"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.calls()[0].text.startsWith("Primerjalno obdobje se začne"));
    EXPECT_EQ(prompts.calls()[0].title, "Opozorilo");
    EXPECT_EQ(prompts.calls()[0].style, ui::vbInformation);
    // A period in order returns false, and the count still at 1 shows that no second box was
    // opened.
    EXPECT_FALSE(core::RefuseInvertedPeriod(vb::DateSerial(2025, 3, 1), vb::DateSerial(2025, 3, 31)));
    EXPECT_EQ(prompts.calls().size(), 1u);
}

// Which ledger file a reader takes each month of a period from, by the firm's working year and
// whether it keeps an archive of its own, and the words refusing months no file holds.
TEST(Period, TheReadersTakeEachMonthFromTheFileThatHoldsIt)
{
    // The working year and the connections are global, so values left by another test would change
    // the answers below.
    core::resetGlobals();
    auto &c = core::connections();
    c.cnGKShape = db::Connection::create();
    // late lists, as year and month, the months after December of the working year. July 2025 to
    // February 2026 with working year 2025 takes 2025 from the ledger and leaves 202601 and 202602
    // with no file.
    const struct {
        long workingYear;
        bool archive;
        vb::Date od, dd;
        bool fromArchive, fromLedger;
        QStringList late;
    } cases[] = {
        {2025, true, vb::DateSerial(2024, 7, 1), vb::DateSerial(2025, 6, 30), true, true, {}},
        {2025, true, vb::DateSerial(2024, 1, 1), vb::DateSerial(2024, 12, 31), true, false, {}},
        {2025, false, vb::DateSerial(2024, 1, 1), vb::DateSerial(2024, 12, 31), false, true, {}},
        {2025, true, vb::DateSerial(2025, 12, 31), vb::DateSerial(2025, 12, 31), false, true, {}},
        {2025, true, vb::DateSerial(2025, 7, 1), vb::DateSerial(2026, 2, 28), false, true, {"202601", "202602"}},
        {2025, false, vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 1, 1), false, false, {"202601"}},
        {2025, true, vb::DateSerial(2024, 12, 1), vb::DateSerial(2027, 1, 31), true, true,
         {"202601", "202602", "202603", "202604", "202605", "202606", "202607", "202608", "202609", "202610", "202611",
          "202612", "202701"}},
        // No working year read: the ledger holds every month.
        {0, true, vb::DateSerial(2024, 1, 1), vb::DateSerial(2030, 1, 1), false, true, {}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(t.workingYear).arg(t.od.serial).arg(t.dd.serial).toStdString());
        core::settings().workingYear = t.workingYear;
        // A firm without an archive has both names pointing at one connection object. That
        // identity is what sets the two kinds of firm apart here; none of these connections is
        // opened.
        c.cnGKArh = t.archive ? db::Connection::create() : c.cnGKShape;
        const core::LedgerRead read = core::LedgerFilesOfPeriod(t.od, t.dd);
        EXPECT_EQ(read.archive, t.fromArchive);
        EXPECT_EQ(read.ledger, t.fromLedger);
        EXPECT_EQ(read.afterWorkingYear, t.late);
        EXPECT_EQ(read.held(), t.late.isEmpty());
        EXPECT_EQ(read.refusal(QStringLiteral("Glava.")).isEmpty(), t.late.isEmpty());
    }
    core::settings().workingYear = 2025;
    // The period starts in November 2025, but the words name just the months that are not held,
    // from January on.
    EXPECT_EQ(core::LedgerFilesOfPeriod(vb::DateSerial(2025, 11, 1), vb::DateSerial(2026, 3, 31)).refusal("Glava."),
              "Glava.\nMeseci 01.2026 - 03.2026 so za delovnim letom 2025: knjižb teh mesecev nima nobena datoteka "
              "glavne knjige, zato njihovih zneskov ni mogoče prikazati.");
    QString text;
    // RequireLedgerPeriod turns the same refusal into an error. A single late month is named once,
    // without a range.
    EXPECT_EQ(testsupport::errorOf(
                  [] { core::RequireLedgerPeriod(vb::DateSerial(2026, 2, 1), vb::DateSerial(2026, 2, 1), "Test", "Glava."); },
                  &text),
              vb::err::InvalidProcedureCall);
    EXPECT_TRUE(text.startsWith("Glava.\nMeseci 02.2026 so za delovnim letom 2025")) << text.toStdString();

    // A date proposed by a window is taken within the years the files hold.
    EXPECT_EQ(core::WithinLedgerYears(vb::DateSerial(2026, 12, 16)).serial, vb::DateSerial(2025, 12, 31).serial);
    // Only the upper end is limited: a date in the working year or before it comes back unchanged.
    EXPECT_EQ(core::WithinLedgerYears(vb::DateSerial(2025, 10, 31)).serial, vb::DateSerial(2025, 10, 31).serial);
    EXPECT_EQ(core::WithinLedgerYears(vb::DateSerial(2024, 10, 31)).serial, vb::DateSerial(2024, 10, 31).serial);
    // With no working year there is no last day to limit to, so the 2026 date that was cut to 31
    // December 2025 above now stays.
    core::settings().workingYear = 0;
    EXPECT_EQ(core::WithinLedgerYears(vb::DateSerial(2026, 12, 16)).serial, vb::DateSerial(2026, 12, 16).serial);
    core::resetGlobals();
}
