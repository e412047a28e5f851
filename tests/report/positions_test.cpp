#include "report/columns.h"
#include "report/draw.h"
#include "report/fonts.h"
#include "report/positions.h"
#include "reportfixture.h"

#include "support/vberror.h"

using reporttest::ReportTest;

namespace {

class PositionTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // At 100 twips a character with gaps of 150, the columns span 0 to 500, 650 to 1650 and
        // 1800 to 3000, counted from PX. The heading of the second has two lines and the longer
        // one, padded to ten characters, sets the width.
        define("[POLJA1]\nNP=3\nP1=Račun\nP2=Datum','računa    '\nP3='      Znesek'\nPF=Arial,10\nPX=10\n");
        report::DOKPostaviSirine(st, "POLJA1");
        report::setColumnEdges(st);
        vars(2);
        report::handover().ReportVars[1] = 20.0;
        params({QStringLiteral("30")});
        st.pageNumber = 1;
    }
};

TEST_F(PositionTest, PositionsGivePointAndAlignment)
{
    // Pen at (100, 500); 10-point font: lines are 200 twips high. PX 10 mm = 567 twips.
    struct Case {
        // The alignment, then y, then x, then an optional condition on the page number. A short
        // form names a column instead.
        const char *position;
        int page;
        bool accepted;
        // Millimetres count as 57.6 twips here and are rounded: 20 gives 1152, 30 gives 1728 and 3
        // gives 172.8, so 173. PX is converted at 56.7, which is why 10 mm are 576 in a position
        // but 567 in a column edge.
        double y, x;
        const char *align;
    } cases[] = {
        {"AL,20,30", 1, true, 1152, 1728, "AL"},
        {"AD,20,190", 1, true, 1152, 10944, "AD"},
        {"ad,20,190", 1, true, 1152, 10944, "AD"},
        {",20,30", 1, true, 1152, 1728, "AL"},
        {"RL,0,5", 1, true, 500, 288, "RL"},
        {"RL,3,5", 1, true, 673, 288, "RL"},          // relative y adds the pen's y
        {"RD,5", 1, true, 788, 0, "RD"},              // a missing x of a relative alignment is 0
        {"AL,LF,10", 1, true, 700, 576, "AL"},
        {"AL,12.5,30", 1, true, 720, 1728, "AL"},     // a decimal with "."
        {"AL,abc,30", 1, true, 500, 1728, "AL"},      // not numeric: the pen's y
        {"AL,0,0", 1, true, 500, 100, "AL"},          // 0 keeps the pen
        {"AL,VAR(1),PAR(0)", 1, true, 1152, 1728, "AL"},
        {"AL,20,30,>1", 1, false, 0, 0, ""},
        {"AL,20,30,>1", 2, true, 1152, 1728, "AL"},
        {"AL,20,30,<2", 1, true, 1152, 1728, "AL"},
        {"AL,20,30,<2", 2, false, 0, 0, ""},
        {"AL,20,30,>x", 1, true, 1152, 1728, "AL"},   // a non-numeric page compares with 0
        {"AL,20,30,=1", 1, true, 1152, 1728, "AL"},   // no condition
        {"XY,20,30", 1, true, 1152, 1728, "XY"},
        {"S3", 1, true, 500, 567 + 3000, "AD"},
        {"s1", 1, true, 500, 567 + 500, "AD"},
        {"C2", 1, true, 500, 567 + 1150, "AL"},
        {"L2", 1, true, 500, 567 + 650, "AL"},
        {"MAXV", 1, true, 500, 567 + 3150, "AL"},
        {"", 1, true, 700, 0, "AL"},                  // ends the line
    };
    // Column forms give an edge plus the 567 of PX: S the right edge, L the left edge and C the
    // middle, (650 + 1650) / 2 = 1150 for column 2. MAXV lies one gap of 150 beyond the last
    // column's 3000.
    for (const Case &c : cases) {
        surface->x = 100;
        surface->y = 500;
        st.pageNumber = c.page;
        double y = -1, x = -1;
        QString align;
        const bool ok = report::GETPOZ(st, QString::fromUtf8(c.position), y, x, align);
        EXPECT_EQ(ok, c.accepted) << c.position;
        if (ok) {
            EXPECT_EQ(y, c.y) << c.position;
            // For a relative alignment y already includes the pen's y, but x does not include the
            // pen's x: "RL,0,5" gives 288 with the pen at 100. That part is added when the text is
            // placed.
            EXPECT_EQ(x, c.x) << c.position;
            EXPECT_EQ(align, QString::fromUtf8(c.align)) << c.position;
        } else {
            EXPECT_EQ(surface->x, 100) << c.position; // a refused text leaves the pen
            EXPECT_EQ(surface->y, 500) << c.position;
        }
    }
}

TEST_F(PositionTest, AKeptPositionReadsItsCoordinatesAgainEachTime)
{
    // A section keeps its positions taken apart: the values behind them still count at each use.
    const report::Position kept(QStringLiteral("AL,VAR(1),PAR(0)"));
    struct Case {
        vb::Variant var1;
        const char *par0;
        double y, x;
    } cases[] = {{20.0, "30", 1152, 1728}, {10.0, "5", 576, 288}, {vb::Variant(), "x", 500, 100}};
    for (const Case &c : cases) {
        surface->x = 100;
        surface->y = 500;
        report::handover().ReportVars[1] = c.var1;
        params({QString::fromUtf8(c.par0)});
        double y = -1, x = -1;
        QString align;
        ASSERT_TRUE(report::GETPOZ(st, kept, y, x, align)) << c.par0;
        EXPECT_EQ(y, c.y) << c.par0;
        EXPECT_EQ(x, c.x) << c.par0;
    }
}

TEST_F(PositionTest, RefusedTextAfterLineFeedPutsThePenBack)
{
    surface->x = 100;
    surface->y = 500;
    double y = 0, x = 0;
    QString align;
    // LF moves the pen down before the page condition is looked at, so a refusal has to undo the
    // move.
    EXPECT_FALSE(report::GETPOZ(st, "AL,LF,10,>5", y, x, align));
    EXPECT_EQ(surface->y, 500);
    EXPECT_EQ(surface->x, 100);
}

TEST_F(PositionTest, ColumnOutsideTheTableIsAnError)
{
    double y = 0, x = 0;
    QString align;
    // Column 4 is past the last, 0 is before the first and "x" is no number; each raises error 9,
    // subscript out of range in Visual Basic.
    for (const char *p : {"S4", "C0", "Lx"})
        EXPECT_EQ(testsupport::errorOf([&] { report::GETPOZ(st, QString::fromUtf8(p), y, x, align); }), 9) << p;
}

TEST_F(PositionTest, FormFeedBreaksOrOnlyCountsThePage)
{
    double y = 0, x = 0;
    QString align;
    st.pageNumber = 1;
    // The condition does not hold on page 1, so the page number goes up without a break and the
    // sheet number stays. The form feed further down has no condition and does break. Both return
    // false, as there is no text to place.
    EXPECT_FALSE(report::GETPOZ(st, "FF,>1", y, x, align));
    EXPECT_EQ(st.pageNumber, 2);
    EXPECT_EQ(st.sheetNumber, 1);
    EXPECT_TRUE(surface->log().filter("NewPage").isEmpty());
    EXPECT_FALSE(report::GETPOZ(st, "FF", y, x, align));
    EXPECT_EQ(st.sheetNumber, 2);
    EXPECT_EQ(surface->log().filter("NewPage").size(), 1);
}

TEST_F(PositionTest, TextsArePlacedByTheirAlignment)
{
    surface->fontSize = 10;
    struct Case {
        const char *align;
        double vrx;
        // "abc" is 300 wide. AD takes that off the x, RL adds the pen's 100, and RD does both:
        // 1000 + 100 - 300 = 800. An unknown alignment ignores the given x and prints at the pen.
        const char *expected;
    } cases[] = {
        {"AL", 1000, "T abc @1000,300"},
        {"AD", 1000, "T abc @700,300"},
        {"RL", 1000, "T abc @1100,300"},
        {"RD", 1000, "T abc @800,300"},
        {"ZZ", 1000, "T abc @100,300"},
    };
    for (const Case &c : cases) {
        surface->x = 100;
        surface->clearLog();
        report::setYXtxt(st, 300, c.vrx, QString::fromUtf8(c.align), "abc");
        EXPECT_EQ(surface->log().join("|"), QString::fromUtf8(c.expected)) << c.align;
    }
    surface->x = 100;
    report::setYX(st, 300, 1000, "AD", "abc", 50);
    // setYX only moves the pen; the last argument, 50, shifts it a further 150 to the left of
    // where AD alone would put it, so it ends at 550.
    EXPECT_EQ(surface->x, 1000 - 300 - 150);
}

// A text placed by its left end that would run past the page's right edge goes on on the next
// lines, broken at blanks, within the room left to the edge; one placed by its right end stays.
TEST_F(PositionTest, ALongTextGoesOnBelowRatherThanOffThePage)
{
    surface->fontSize = 10; // characters 100 wide, lines 200 high
    // The first case leaves 11906 - 10906 = 1000 twips, ten characters: "aaaa bbbb " just fits
    // with its blank, and "cccc" goes 200 lower at the same x. The AD text is 1400 wide and ends
    // exactly at the edge, so it stays whole.
    surface->scaleWidth = 11906;
    struct Case {
        const char *align;
        double vrx;
        const char *text;
        const char *expected;
    } cases[] = {
        {"AL", 10906, "aaaa bbbb cccc", "T aaaa bbbb  @10906,300|T cccc @10906,500"},
        {"AL", 9906, "aaaa bbbb cccc dddd eeee", "T aaaa bbbb cccc dddd  @9906,300|T eeee @9906,500"},
        {"AL", 10906, "aaaa bbbb", "T aaaa bbbb @10906,300"},
        {"AD", 11906, "aaaa bbbb cccc", "T aaaa bbbb cccc @10506,300"},
    };
    for (const Case &c : cases) {
        surface->x = 100;
        surface->clearLog();
        report::setYXtxt(st, 300, c.vrx, QString::fromUtf8(c.align), QString::fromUtf8(c.text));
        EXPECT_EQ(surface->log().join("|"), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(PositionTest, FontDescriptionsChangeSizeAndStyles)
{
    struct Case {
        const char *text;
        // The factor is applied after the size has been worked out: ",+0" with 1.5 gives 10 x 1.5
        // = 15, and ",12" with 0.5 gives 6.
        double fr;
        double size;
        bool bold, underline, italic;
    } cases[] = {
        {",+2,B", 1, 12, true, false, false},
        {",*1.5", 1, 15, false, false, false},
        {",-20", 1, 10, false, false, false},  // not above 0: unchanged
        {",,N", 1, 10, false, false, false},
        {",,b", 1, 10, false, false, false},   // lower case letters change nothing
        {",+0", 1.5, 15, false, false, false},
        {"Courier,8,UI", 1, 8, false, true, true},
        {",12", 0.5, 6, false, false, false},
    };
    for (const Case &c : cases) {
        // "+", "-" and "*" work on the size the surface has at the moment, so it must be 10 again
        // for each case.
        surface->fontSize = 10;
        surface->bold = surface->underline = surface->italic = false;
        surface->charset = 0;
        report::NOVIFONT(st, QString::fromUtf8(c.text), c.fr);
        EXPECT_DOUBLE_EQ(surface->fontSize, c.size) << c.text;
        EXPECT_EQ(surface->bold, c.bold) << c.text;
        EXPECT_EQ(surface->underline, c.underline) << c.text;
        EXPECT_EQ(surface->italic, c.italic) << c.text;
        EXPECT_EQ(surface->charset, 238) << c.text;
    }
    surface->fontSize = 10;
    surface->bold = true;
    surface->underline = false;
    preview();
    report::NOVIFONT(st, ",+2,bU", 1);
    // The lower case "b" neither sets nor clears bold, so what was set before the call remains.
    EXPECT_TRUE(surface->bold);
    EXPECT_TRUE(surface->underline);
    QStringList recorded;
    for (const auto &e : st.pageCommands)
        recorded << e.name + "=" + e.arg.toString();
    // Bold is not recorded because the description did not touch it, and there is no font name
    // because that field is empty. The charset is recorded even though the description does not
    // mention it.
    EXPECT_EQ(recorded.join(" "), "Fontsize=12 FontUnderline=true Font.Charset=238");
}

TEST_F(PositionTest, ColumnFontFollowsOrientationNotThePreviewsZoom)
{
    define("[NASTAVITVE]\nFORMAT=P\n[POLJA1]\nPF=Arial,8,BU\nPFL=Courier,7\n"
           "[POLJA2]\nPF=Arial,8\n");
    struct Case {
        bool screen, enlarged, landscape;
        const char *section;
        // Without a PFL entry the size grows in landscape with the page's width: 8 x 16838 / 11906
        // is about 11.3. A PFL entry is taken as written.
        double size;
        const char *name;
    } cases[] = {
        {false, false, false, "POLJA1", 8, "Arial"},
        {true, true, false, "POLJA1", 8, "Arial"},        // "150%" zooms the preview's picture only
        {false, true, false, "POLJA1", 8, "Arial"},
        {false, false, true, "POLJA1", 7, "Courier"},     // PFL in landscape, unscaled
        {false, false, true, "POLJA2", 8 * 16838.0 / 11906.0, "Arial"},
    };
    for (const Case &c : cases) {
        st.outputDevice = c.screen ? QStringLiteral("ZASLON") : QStringLiteral("PRINTER");
        choices->enlarged = c.enlarged;
        choices->landscape = c.landscape;
        surface->scaleWidth = c.landscape ? 16838 : 11906;
        surface->scaleHeight = c.landscape ? 11906 : 16838;
        // Switched on beforehand to show that dokfont clears both styles, even for POLJA1, whose
        // PF ends in "BU".
        surface->bold = surface->underline = true;
        report::dokfont(st, QString::fromUtf8(c.section));
        EXPECT_NEAR(surface->fontSize, c.size, 0.001) << c.section;
        EXPECT_EQ(surface->fontName, QString::fromUtf8(c.name));
        EXPECT_FALSE(surface->bold);
        EXPECT_FALSE(surface->underline);
    }
}

} // namespace
