// The period of two date fields: start after end compared by day, and the words of a refusal.
#include "core/period.h"

#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

TEST(Period, StartAfterEndByDay)
{
    const struct {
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
    for (const auto &c : cases)
        EXPECT_EQ(core::IsPeriodInverted(c.od, c.dd), c.inverted) << c.od.serial << " " << c.dd.serial;
}

TEST(Period, ReadingRefusesWithTheFieldOrThePeriodNamed)
{
    QString text;
    EXPECT_EQ(testsupport::errorOf([] { core::ReadPeriod("32.03.2026", "31.03.2026", "Test"); }, &text),
              vb::err::TypeMismatch);
    EXPECT_EQ(text, "V polju \"Obdobje od\" ni pravilen datum: \"32.03.2026\".");
    EXPECT_EQ(testsupport::errorOf([] { core::ReadPeriod("01.03.2026", " ", "Test", "Od:", "Do:"); }, &text),
              vb::err::TypeMismatch);
    EXPECT_EQ(text, "V polju \"Do:\" ni pravilen datum: \"\".");
    EXPECT_NE(testsupport::errorOf([] { core::ReadPeriod("31.03.2026", "01.03.2026", "Test"); }, &text), 0);
    EXPECT_EQ(text, "Obdobje se začne za svojim koncem (datum od je kasnejši od datuma do). Popravite datuma!");
    const core::PeriodDates p = core::ReadPeriod("01.03.2026", "31.03.2026", "Test");
    EXPECT_EQ(p.od.serial, vb::DateSerial(2026, 3, 1).serial);
    EXPECT_EQ(p.dd.serial, vb::DateSerial(2026, 3, 31).serial);

    // The windows' refusal: an information box titled "Opozorilo", naming the comparison period.
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    EXPECT_TRUE(core::RefuseInvertedPeriod(vb::DateSerial(2025, 3, 31), vb::DateSerial(2025, 3, 1),
                                           "primerjalno obdobje"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.calls()[0].text.startsWith("Primerjalno obdobje se začne"));
    EXPECT_EQ(prompts.calls()[0].title, "Opozorilo");
    EXPECT_EQ(prompts.calls()[0].style, ui::vbInformation);
    EXPECT_FALSE(core::RefuseInvertedPeriod(vb::DateSerial(2025, 3, 1), vb::DateSerial(2025, 3, 31)));
    EXPECT_EQ(prompts.calls().size(), 1u);
}
