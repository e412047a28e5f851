// The sheet parameters: layout numbers by width, dialog and variant; the captions with their
// blanks; the comparison, plan and index sheet.
#include "obolprint/sheetparams.h"

#include "support/testprompter.h"

#include <QString>

#include <gtest/gtest.h>

using obolprint::Sheet;

TEST(LayoutNumber, BaseRuleFallsAsTheSheetWidens)
{
    const int want[] = {12, 11, 10, 8, 7, 6, 5, 4, 4, 4, 3};
    for (int n = 0; n <= 10; ++n) {
        EXPECT_EQ(obolprint::baseLayoutNumber(n), want[n]) << n;
        for (Sheet s : {Sheet::Statement, Sheet::StatementCumulative, Sheet::Mass, Sheet::MassCumulative})
            EXPECT_EQ(obolprint::layoutNumber(n, s, "", n), want[n]) << n;
    }
}

TEST(LayoutNumber, MunicipalUtilityVariant)
{
    struct Case {
        int n;
        Sheet sheet;
        const char *delitev;
        int requested;
        int want;
    };
    const Case cases[] = {
        // The period statement dialog never narrows differently.
        {1, Sheet::Statement, "KOMUNALA", 1, 11},
        {3, Sheet::Statement, "KOMUNALA", 12, 8},
        // The cumulative statement dialog: by the requested count from 10 on, every sheet.
        {10, Sheet::StatementCumulative, "KOMUNALA", 10, 6},
        {3, Sheet::StatementCumulative, "KOMUNALA", 10, 6},
        {1, Sheet::StatementCumulative, "KOMUNALA", 12, 5},
        {14, Sheet::StatementCumulative, "KOMUNALA", 14, 5},
        {2, Sheet::StatementCumulative, "KOMUNALA", 15, 4},
        // Below 10: the base rule, at most 7 up to five columns.
        {4, Sheet::StatementCumulative, "KOMUNALA", 4, 7},
        {0, Sheet::StatementCumulative, "KOMUNALA", 4, 7},
        {5, Sheet::StatementCumulative, "KOMUNALA", 5, 6},
        {6, Sheet::StatementCumulative, "KOMUNALA", 6, 5},
        // Mass dialogs: the cap in both, the requested count only in the cumulative one.
        {1, Sheet::Mass, "KOMUNALA", 1, 7},
        {3, Sheet::Mass, "KOMUNALA", 12, 7},
        {3, Sheet::MassCumulative, "KOMUNALA", 12, 5},
        {2, Sheet::MassCumulative, "KOMUNALA", 4, 7},
        // The variant is compared with its letter case.
        {4, Sheet::StatementCumulative, "komunala", 10, 7},
        {1, Sheet::MassCumulative, "komunala", 12, 11},
    };
    for (const Case &c : cases)
        EXPECT_EQ(obolprint::layoutNumber(c.n, c.sheet, c.delitev, c.requested), c.want)
            << c.n << " " << int(c.sheet) << " " << c.delitev << " " << c.requested;
}

TEST(SheetCaptions, BlanksCounted)
{
    EXPECT_EQ(obolprint::columnCaption("11001"), QString(8, ' ') + "STRM: 11001");
    EXPECT_EQ(obolprint::columnCaption("1"), QString(12, ' ') + "STRM: 1");
    // A code of 15 characters keeps the last 19 characters of the caption.
    EXPECT_EQ(obolprint::columnCaption("123456789012345"), "RM: 123456789012345");
    EXPECT_EQ(obolprint::totalCaption(), QString(21, ' ') + "Znesek");
    EXPECT_EQ(obolprint::periodHeader("01.03.2025", "31.03.2025"), "Obdobje od: 01.03.2025 do: 31.03.2025");
    // The name entry is widened to the printed width of twenty "X".
    const QString e = obolprint::nameEntry("11", "Obdelava");
    EXPECT_TRUE(e.startsWith("11   Obdelava"));
    EXPECT_GT(e.length(), QString("11   Obdelava").length());
    EXPECT_EQ(e.trimmed(), "11   Obdelava");
}

TEST(SheetCount, WholeNumbersFromOneToSixteen)
{
    struct Case {
        const char *text;
        int count;
        bool acceptable;
    };
    const Case cases[] = {{"1", 1, true}, {"4", 4, true}, {"16", 16, true}, {"17", 17, false}, {"0", 0, false},
                          {"-2", -2, false}, {"abc", 0, false}, {"2.5", 2, false}, {"3.5", 4, false},
                          {" 7", 7, true}, {"", 0, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(obolprint::countOf(c.text), c.count) << c.text;
        EXPECT_EQ(obolprint::acceptableCount(c.text), c.acceptable) << c.text;
    }
}

// A count no number holds is refused by the box's caption (never the engine's overflow), and
// counts as no count.
TEST(SheetCount, ANumberNoDoubleHoldsIsRefusedByTheBoxsName)
{
    for (const char *text : {"1E400", "-1E400", "NaN"}) {
        SCOPED_TRACE(text);
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        EXPECT_EQ(obolprint::countOf(text), 0);
        EXPECT_FALSE(obolprint::acceptableCount(text));
        bool taken = true;
        ASSERT_NO_THROW(taken = obolprint::checkCount(text));
        EXPECT_FALSE(taken);
        EXPECT_EQ(p.texts(), QStringList{"Število v polju \"Število stroškovnih mest na enem listu\" je preveliko!"});
    }
}

// A whole number past every whole type (the sanitized build stops on a cast of it): told the
// sheet's limit, as 17 is.
TEST(SheetCount, AWholeNumberPastEveryWholeTypeIsToldTheSheetsLimit)
{
    for (const char *text : {"1E20", "9E18", "-1E20"}) {
        SCOPED_TRACE(text);
        const bool negative = text[0] == '-';
        ui::TestPrompter p;
        if (!negative)
            p.answer(ui::vbOK);
        EXPECT_FALSE(obolprint::acceptableCount(text));
        EXPECT_FALSE(obolprint::checkCount(text));
        if (negative)
            EXPECT_TRUE(p.texts().isEmpty());
        else
            EXPECT_EQ(p.texts(), QStringList{"Na list A4 gre največ 16 stroškovnih mest. Izberite manjše število."});
    }
}

TEST(ComparisonSheet, ParametersByTheCheckedBoxes)
{
    const QString index = QString(13, ' ') + "Index";
    const QString plan = QString(24, ' ') + "Plan";
    const QString primerjava = QString(18, ' ') + "Primerjava";
    obolprint::ComparisonInput in;
    in.od = "01.03.2012";
    in.dd = "31.03.2012";
    in.odP = "01.03.2011";
    in.ddP = "31.03.2011";
    in.heading = "11   Obdelava";
    double v = 0;

    in.plan = true;
    auto p = obolprint::comparisonParams(in, v);
    EXPECT_EQ(p.size(), 10u);
    EXPECT_EQ(p[0].toString(), "Obdobje od: 01.03.2012 do: 31.03.2012");
    EXPECT_EQ(p[1].toString(), "11   Obdelava");
    EXPECT_EQ(p[3].toInteger(), 5);
    EXPECT_EQ(p[5].toString(), QString(21, ' ') + "Znesek");
    EXPECT_EQ(p[6].toString(), plan);
    EXPECT_EQ(p[7].toString(), index);
    EXPECT_TRUE(p[8].isEmpty());
    EXPECT_TRUE(p[9].isEmpty());
    EXPECT_EQ(p[2].toInteger(), 8);
    EXPECT_EQ(v, 3);

    in.plan = false;
    in.primerjava = true;
    p = obolprint::comparisonParams(in, v);
    EXPECT_EQ(p[0].toString(), "Obdobje od: 01.03.2012 do: 31.03.2012\r\nPrimerjava od: 01.03.2011 do: 31.03.2011");
    EXPECT_EQ(p[6].toString(), primerjava);
    EXPECT_EQ(p[7].toString(), index);
    EXPECT_EQ(p[2].toInteger(), 8);

    in.plan = true;
    in.cumulative = true;
    p = obolprint::comparisonParams(in, v);
    EXPECT_EQ(p[3].toInteger(), 7);
    EXPECT_EQ(p[5].toString(), "   Znesek v obdobju\r\n01.03.2012 - 31.03.2012");
    EXPECT_EQ(p[6].toString(), primerjava + "\r\n01.03.2011 - 31.03.2011");
    EXPECT_EQ(p[7].toString(), index);
    EXPECT_EQ(p[8].toString(), plan);
    EXPECT_EQ(p[9].toString(), index);
    EXPECT_EQ(p[2].toInteger(), 6);
    EXPECT_EQ(v, 5);
}
