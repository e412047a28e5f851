/*
 * Checks how single table cells, separators and character rules are printed. The fixture sets a
 * surface with simple letter sizes, and the tests compare its log of texts (T) and lines (L) with
 * exact positions. Besides the drawing, they check the state the next cell depends on: pen
 * position, font size and the bottom of the row. Text printer output is checked in characters
 * rather than in surface units.
 */
#include "report/cells.h"
#include "report/columns.h"
#include "report/handover.h"
#include "reportfixture.h"

using reporttest::ReportTest;

namespace {

class CellTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        surface->fontSize = 10; // characters 100 wide, lines 200 high; w("X") 100, w("XX") 200
        surface->x = 0;
        surface->y = 1000;
    }
    // Prints one cell at X 1000 and returns what was drawn, with the sizes of shrunk texts.
    QStringList cell(const QString &mode, const QString &text, int s)
    {
        // The mode, the row bottom, the pen and the log are set anew, so cases in a table do not
        // affect one another.
        st.setOverflowMode(mode);
        st.rowBottom = 0;
        surface->x = 0;
        surface->y = 1000;
        surface->clearLog();
        // pt returns the X at which the next cell begins: its own X, plus the width, plus the gap
        // of 150.
        EXPECT_EQ(report::pt(st, text, 1000, s, 150), 1000 + s + 150);
        QStringList l = surface->log();
        // Entry i of drawn belongs to log line i, which holds because the log was cleared and a
        // cell draws texts only.
        for (size_t i = 0; i < surface->drawn.size(); ++i) {
            if (surface->drawn[i].size != 10)
                l[qsizetype(i)] += QStringLiteral(" %1pt").arg(surface->drawn[i].size);
        }
        return l;
    }
};

TEST_F(CellTest, OverflowModes)
{
    // A leading blank sets the text against the right edge: " 12,50" in a cell of 1500 ends at
    // 2500, and its five characters start at 2000. FONT shrinks until the text fits the width
    // itself: eight letters take 560 at 7 points and 480 at 6, so 6 is used for 500. penY is where
    // the next cell of the row starts, and rowBottom is the line the row reaches down to.
    struct Case {
        const char *mode;
        const char *text;
        int s;
        QStringList drawn;
        double penY;
        double rowBottom;
    } cases[] = {
        {"NE", "a\r\nbb\r\nccc", 500, {"T a @1000,1000", "T bb @1000,1200", "T ccc @1000,1400"}, 1000, 1400},
        {"NE", " 12,50", 1500, {"T 12,50 @2000,1000"}, 1000, 1000},
        {"NE", "ABCDEFGHIJ", 500, {"T ABCDEFGHIJ @1000,1000"}, 1000, 1000},
        {"DA", "ABCDEFGHIJ", 500, {"T ABCDEF @1000,1000"}, 1000, 1000},
        {"DA", " ABCDEFGHIJ", 500, {"T ABCDEFGHIJ @500,1000"}, 1000, 1000},
        {"DA", "ABCDEFGHIJ\r\nABCDEFGHIJ", 500, {"T ABCDEFGHIJ @1000,1000", "T ABCDEF @1000,1200"}, 1000, 1200},
        {"FONT", "ABCDEFGH", 500, {"T ABCDEFGH @1000,1000 6pt"}, 1000, 1000},
        {"FONT", "ABCDEFG", 500, {"T ABCDEFG @1000,1000"}, 1000, 1000},   // within s + w("XX")
        {"FONT", " ABCDEFGH", 500, {"T ABCDEFGH @1100,1000 5pt"}, 1000, 1000}, // measured with its blank
        {"LF", "Opis dolg", 500, {"T Opis dolg @1000,1000"}, 1200, 1200}, // the row goes on lower
        {"LF", "Opis", 500, {"T Opis @1000,1000"}, 1000, 1000},
        {"LFC",
         "ABCDEFGHIJKLMNOP",
         500,
         {"T ABCD @1000,1000", "T EFGH @1000,1200", "T IJKL @1000,1400", "T MNOP @1000,1600"},
         1000,
         1600},
        {"LFC", "ABCDE", 250, {"T AB @1000,1000", "T CDE @1000,1200"}, 1000, 1200}, // no single letter left
        {"LFCB", "aaa bbb ccc ddd", 800, {"T aaa bbb  @1000,1000", "T ccc ddd @1000,1200"}, 1000, 1200},
        {"LFCB", "abcdefghijkl", 500, {"T abcde @1000,1000", "T fghij @1000,1200", "T kl @1000,1400"}, 1000, 1400},
        // Every piece within the cell, also when only the last letter of the text is over it.
        {"LFCB", "aaa bbb ccc d", 1250, {"T aaa bbb ccc  @1000,1000", "T d @1000,1200"}, 1000, 1200},
        {"LFCB", "abcdefg", 600, {"T abcdefg @1000,1000"}, 1000, 1000}, // no single letter left
        // A number, an amount or a date is never cut nor broken over lines: it stands whole.
        {"LFCB", " 12.345.678.901.234,56", 500, {"T 12.345.678.901.234,56 @-600,1000"}, 1000, 1000},
        {"LFC", "31.12.2025", 500, {"T 31.12.2025 @1000,1000"}, 1000, 1000},
        {"DA", "-1234567,50", 500, {"T -1234567,50 @1000,1000"}, 1000, 1000},
        {"LFCB", "kratko", 800, {"T kratko @1000,1000"}, 1000, 1000},
        {"DA", "", 500, {}, 1000, 1000},
    };
    // The font size is checked after each case too, since a shrunk text must not leave its size to
    // the next cell.
    for (const Case &c : cases) {
        EXPECT_EQ(cell(QString::fromUtf8(c.mode), QString::fromUtf8(c.text), c.s), c.drawn) << c.mode << " " << c.text;
        EXPECT_EQ(surface->y, c.penY) << c.mode << " " << c.text;
        EXPECT_EQ(st.rowBottom, c.rowBottom) << c.mode << " " << c.text;
        EXPECT_EQ(surface->fontSize, 10) << c.mode << " " << c.text;
    }
}

TEST_F(CellTest, FontModeStopsAtThreePointsAndKeepsAFractionalSize)
{
    surface->fontSize = 4;
    st.setOverflowMode(QStringLiteral("FONT"));
    // Eight letters still take 240 at 3 points, more than the 100 allowed, yet the text is drawn
    // and the old size comes back.
    report::pt(st, "ABCDEFGH", 0, 100, 10);
    ASSERT_EQ(surface->drawn.size(), 1u);
    EXPECT_EQ(surface->drawn[0].size, 3);
    EXPECT_EQ(surface->fontSize, 4);
    // A size with a fraction must return exactly, not as the whole number the shrinking may have
    // passed through.
    surface->fontSize = 11.3;
    report::pt(st, "ABCDEFGHIJKLMNOPQRSTUVW", 0, 500, 10);
    EXPECT_DOUBLE_EQ(surface->fontSize, 11.3);
}

TEST_F(CellTest, TextPrinterCellsArePaddedInCharacters)
{
    // In raw mode widths are counts of characters: a cell of 5 with a gap of 1 prints six. A text
    // that is too long loses its end, but one set to the right loses its beginning, so " 1234567"
    // keeps "34567".
    st.rawMode = true;
    struct Case {
        const char *text;
        int s;
        const char *printed;
    } cases[] = {
        {"abc", 5, "abc   "},
        {" 12", 5, "   12 "},
        {"abcdefg", 5, "abcde "},
        {" 1234567", 5, "34567 "},
    };
    for (const Case &c : cases) {
        surface->clearLog();
        EXPECT_EQ(report::pt(st, QString::fromUtf8(c.text), 0, c.s, 1), c.s + 1);
        EXPECT_EQ(surface->drawn.at(0).text, QString::fromUtf8(c.printed)) << c.text;
    }
    // With this switch on, the padded text arrives in the raw spool.
    st.rawApi = true;
    report::ptGEN(st, "x", 0, 2, 1);
    EXPECT_EQ(raw->spool, QStringList({"x  "}));
}

TEST_F(CellTest, CodePageConvertsPrintedTexts)
{
    st.codePage = "SCZ";
    report::pt(st, "čšž", 0, 500, 150);
    // PTC goes on where the pen stopped, after the three letters at 300, and not at the start of a
    // next cell. Both ways of printing replace the letters with carons.
    report::PTC(st, "Šola");
    EXPECT_EQ(surface->log(), QStringList({"T csz @0,1000", "T Sola @300,1000"}));
}

TEST_F(CellTest, RulesAndSeparators)
{
    // At 10 points the four headers are 500, 1000, 300 and 200 wide, with a gap of 150. Separators
    // stand half a gap after a column, so the first is at 500 + 75 = 575 and the second at 575 +
    // 1000 + 150 = 1725. None follows the last column.
    define("[POLJA1]\nNP=4\nP1=aaaaa\nP2=bbbbbbbbbb\nP3=ccc\nP4=dd\nPF=,10\n");
    report::DOKPostaviSirine(st, "POLJA1");
    surface->y = 3000;
    surface->clearLog();
    // dy is the Y from which the separators run down to the pen. The call sets it to zero, and a
    // second call with zero draws nothing and leaves separatorTop alone.
    double dy = 1000;
    report::SEPcrte(st, dy);
    EXPECT_EQ(surface->log(), QStringList({"L 575,1000-575,3000", "L 1725,1000-1725,3000", "L 2175,1000-2175,3000"}));
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(st.separatorTop, 0);
    surface->clearLog();
    st.separatorTop = 77;
    report::SEPcrte(st, dy);
    EXPECT_TRUE(surface->log().isEmpty());
    EXPECT_EQ(st.separatorTop, 77);

    // The last two numbers choose the columns from and to, so 2 and 2 gives the one line after
    // column 2.
    report::SEPcrta(st, 100, 400, 2, 2);
    EXPECT_EQ(surface->log(), QStringList({"L 1725,100-1725,400"}));
    EXPECT_EQ(surface->y, 3000);

    surface->clearLog();
    surface->x = 0;
    // Without a count the rule is 79 characters long. The call also moves the pen one line down,
    // which puts the second rule at 3200.
    report::GENCRTA(st, "-");
    report::GENCRTA(st, "=,40");
    const QStringList l = surface->log();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], "T " + QString(79, '-') + " @0,3000");
    EXPECT_EQ(l[1], "T " + QString(40, '=') + " @0,3200");
}

} // namespace
