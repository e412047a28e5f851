/*
 * Checks how a table's columns are measured from their headers and how the header block is drawn.
 * A test defines a section in text, has the widths worked out from it, and then reads either the
 * report state or the log of drawn texts and lines. Most tests use the fixture's simple surface;
 * the last one measures with the printer surface over a recording device. Widths come before
 * edges, and edges before drawing, since later steps use what earlier ones leave in the state.
 */
#include "report/columns.h"
#include "report/draw.h"
#include "report/printersurface.h"
#include "reportfixture.h"

#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"

#include <QRegularExpression>

using reporttest::ReportTest;

namespace {

class ColumnTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        surface->fontSize = 10;
    }
    // Prints the header of a section at Y 1000 and returns what was drawn. The log is cleared
    // after measuring, so that it holds the header alone.
    QStringList header(const QString &section)
    {
        report::DOKPostaviSirine(st, section);
        report::setColumnEdges(st);
        surface->x = 0;
        surface->y = 1000;
        surface->clearLog();
        report::dokPolja(st, section);
        return surface->log();
    }
};

TEST_F(ColumnTest, WidthsComeFromHeadersInTheColumnFont)
{
    // NP takes its value from parameter 1, which is "3", so the fourth header is not used. Quotes
    // keep the blank in front of a header, and that blank counts towards the width. Characters are
    // 80 wide at 8 points, so five letters make 400.
    define("[POLJA1]\nNP=#P1#\nP1=Konto\nP2=' Debet'\nP3=' Kredit'\nP4=nikoli\nPX=10\nPF=,8\n"
           "[POLJA2]\nNP=2\nP1=Stanje, konto\nP2='Konto        '\n"
           "[POLJA3]\nNP=0\n");
    params({vb::Variant(), QStringLiteral("3")});
    report::DOKPostaviSirine(st, "POLJA1");
    EXPECT_EQ(st.columnCount(), 3);
    // PX is in millimetres: 10 mm are 567 twips.
    EXPECT_EQ(st.tableOffsetX, 567);
    EXPECT_EQ(st.columnGap, 120); // 1.5 x "H" at 8 points
    EXPECT_EQ(st.columnWidths, std::vector<int>({0, 400, 480, 560}));
    // The table width includes the left offset and a gap after each column, the last one too.
    EXPECT_EQ(st.tableWidth, 567 + 400 + 480 + 560 + 3 * 120);
    EXPECT_EQ(st.columnHeaders[2], " Debet");

    report::DOKPostaviSirine(st, "POLJA2");
    EXPECT_EQ(st.columnHeaders[1], "Stanje, konto"); // the comma separates nothing
    EXPECT_EQ(st.columnHeaders[2], "Konto        ");
    // Kept aside because a section with no columns must leave the gap and the width of the
    // previous table as they were.
    const int gap = st.columnGap, width = st.tableWidth;

    report::DOKPostaviSirine(st, "POLJA3");
    EXPECT_EQ(st.columnCount(), 0);
    EXPECT_EQ(st.columnGap, gap);
    EXPECT_EQ(st.tableWidth, width);
    surface->clearLog();
    report::dokPolja(st, "POLJA3");
    EXPECT_TRUE(surface->drawn.empty());

    st.widthFactor = 1.115;
    report::DOKPostaviSirine(st, "POLJA2");
    // 13 times 80 is 1040, and 1040 times 1.115 is 1159.6, which rounds up to 1160.
    EXPECT_EQ(st.columnWidths[1], 1160); // 13 letters at 8 points x 1.115, rounded
}

TEST_F(ColumnTest, RulesOfTheHeader)
{
    // The key ends at the first equals sign, so in the first section the rule is made of 25 equals
    // signs. NE turns the rules off, and with no HCRTA they are drawn as lines.
    define("[P]\nNP=1\nP1=abc\nHCRTA==,25\n[N]\nNP=1\nP1=abc\nHCRTA=NE\n[M]\nNP=1\nP1=abc\n");
    const QStringList chars = header("P");
    EXPECT_EQ(chars.filter(QRegularExpression("^T =")).size(), 2);
    EXPECT_TRUE(chars.filter(QRegularExpression("^T =")).first().startsWith("T " + QString(25, '=') + " @"));
    EXPECT_TRUE(header("N").filter(QRegularExpression("^L ")).isEmpty());
    const QStringList drawnRules = header("M").filter(QRegularExpression("^L 0,"));
    EXPECT_EQ(drawnRules.size(), 2);
    // The line runs the width of the table, 300 for three letters plus the gap of 150.
    EXPECT_TRUE(drawnRules.first().startsWith("L 0,1000-450,1000")) << drawnRules.first();
}

TEST_F(ColumnTest, HeaderOnlyUpToItsCountPerSheet)
{
    define("[P]\nNP=1\nP1=abc\nPISIPOLJA=1\nREZIPOLJA=lfc\n");
    st.setOverflowMode(QStringLiteral("DA"));
    // With a count of 2 the header is over its limit of 1, so nothing is drawn and the section's
    // overflow mode is not taken over either. At 1 it is drawn, and "lfc" is stored in capitals.
    st.headerCount = 2;
    EXPECT_TRUE(header("P").isEmpty());
    EXPECT_EQ(st.overflowMode, "DA");
    st.headerCount = 1;
    EXPECT_FALSE(header("P").isEmpty());
    EXPECT_EQ(st.overflowMode, "LFC");
}

TEST_F(ColumnTest, GroupTitlesAndPartialSeparatorsStandOverTheirColumns)
{
    // Widths 1000, 800, 900 (10 points), gap 150; the table 10 mm from the left.
    define("[BREZ]\nNP=3\nP1=aaaaaaaaaa\nP2=bbbbbbbb\nP3=ccccccccc\nCRTA=NE\nHCRTA=NE\n"
           "gltext1=0,Skupaj,2,2,3,1,-\nsepcrta1=100,400,2,3\n"
           "[Z]\nNP=3\nP1=aaaaaaaaaa\nP2=bbbbbbbb\nP3=ccccccccc\nHCRTA=NE\nPX=10\n"
           "gltext1=0,Skupaj,1,2,3,0.8\nsepcrta1=100,400,2,3\n");
    // Columns begin at 0, 1150 and 2100, so the span of columns 2 and 3 goes from 1150 to 3000.
    // Half a gap of 75 on each side gives the underline from 1075 to 3075, and 1950 + 75 puts the
    // separator after column 2 at 2025. The span less a gap is 1700, and the centred title of 16
    // characters takes 1600.
    const QStringList without = header("BREZ");
    // No full separators; the title one line below the top, centred with blanks narrower than the
    // span less a gap; the underline below its line from half a gap before the span to its end;
    // separators after columns 2 and 3.
    EXPECT_EQ(without.filter(QRegularExpression("^L ")),
              QStringList({"L 1075,1410-3075,1410", "L 2025,1110-2025,1410", "L 3075,1110-3075,1410"}));
    const QStringList title = without.filter("Skupaj");
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0], "T      Skupaj      @1150,1210");
    // Drawing the header must leave the font size as it was.
    EXPECT_EQ(surface->fontSize, 10);

    const QStringList with = header("Z");
    // Full separators through the header and below it; titles and partial separators measured
    // from the table's left edge (567).
    EXPECT_EQ(with.filter(QRegularExpression("^L ")).size(), 2 + 2 + 2);
    // The position without an offset, 2025, moved right by 567. The title moves in the same way,
    // from 1150 to 1717.
    EXPECT_TRUE(with.contains("L 2592,1110-2592,1410")) << with.join("\n");
    const QStringList small = with.filter("Skupaj");
    ASSERT_EQ(small.size(), 1);
    EXPECT_TRUE(small[0].endsWith("@1717,1010")) << small[0];
}

TEST_F(ColumnTest, TextPrinterTablesCountCharacters)
{
    // The mark ',' breaks a header into two lines, and the longer line sets the width: 5
    // characters here, not 10.
    define("[P]\nNP=2\nP1=Konto','šifra\nP2=' Znesek'\nHCRTA=-,12\nPX=10\n");
    st.rawMode = true;
    st.tableOffsetX = 0;
    report::DOKPostaviSirine(st, "P");
    EXPECT_EQ(st.columnWidths, std::vector<int>({0, 5, 7}));
    EXPECT_EQ(st.columnGap, 1);
    // Widths of 5 and 7 with a gap of 1 after each make 14. PX does not move the table in raw
    // mode, so the offset stays 0.
    EXPECT_EQ(st.tableWidth, 14);
    EXPECT_EQ(st.tableOffsetX, 0);
    surface->x = 0;
    surface->y = 0;
    report::dokPolja(st, "P");
    const QStringList texts = surface->log().filter(QRegularExpression("^T "));
    // Texts are padded with their gap: the second column starts at 600, after six characters. It
    // has no second line of its own, so eight blanks are printed there to fill the row.
    EXPECT_EQ(texts, QStringList({"T ------------ @0,0", "T Konto  @0,200", "T  Znesek  @600,200",
                                  "T šifra  @0,400", "T          @600,400", "T ------------ @0,600"}));
}

TEST_F(ColumnTest, HeadsOfTwoLinesKeepBothLinesWholeInEveryOverflowMode)
{
    // Measured by the printer's font, at sizes whose widths are not whole twips: a column is
    // never narrower than its own head, so no head line is wrapped onto the other.
    auto device = std::make_unique<print::RecordingDevice>();
    // The device is about to be moved into the print surface, which then owns it. This pointer
    // stays good as long as the printer lives, which is to the end of the test.
    print::RecordingDevice *recorded = device.get();
    auto printer = std::make_shared<report::PrinterSurface>(
        std::make_unique<print::PrintSurface>(std::move(device), QStringLiteral("Tiskalnik"), print::PageSetup()));
    // Measuring and drawing must both go through this printer, so it replaces the fixture's
    // surface as target and as printer.
    st.outputTarget = printer;
    st.printer = printer;
    for (const char *mode : {"LFCB", "LFC", "LF", "DA"})
        for (const char *size : {"12.5", "12.75", "13", "13.25", "13.5", "9.5"}) {
            define(QStringLiteral("[POLJA1]\nNP=3\nP1=Datum','knjižbe\nP2=' Znesek',' v EUR'\nP3=Opis dogodka','ena\n"
                                  "PF=Arial,%1\nPX=10\nREZIPOLJA=%2\n")
                       .arg(size, mode));
            report::DOKPostaviSirine(st, "POLJA1");
            report::setColumnEdges(st);
            printer->setCurrentX(0);
            printer->setCurrentY(1000);
            // Pages from earlier rounds are dropped, otherwise findText could find a header
            // printed at another size or mode.
            recorded->open.pages.clear();
            report::dokPolja(st, "POLJA1");
            ASSERT_FALSE(recorded->open.pages.empty());
            const auto &page = recorded->open.pages.back();
            // Looking up a header line by its whole text also shows that it was not cut or broken:
            // a wrapped line would be recorded in pieces and not be found.
            for (const auto &[first, second] : {std::pair{"Datum", "knjižbe"}, std::pair{"Znesek", "v EUR"},
                                                std::pair{"Opis dogodka", "ena"}}) {
                const print::RecordedStep *a = page.findText(first);
                const print::RecordedStep *b = page.findText(second);
                // Lists each recorded text with its place and width, for the message when a line
                // is missing.
                QStringList all;
                for (const auto *t : page.texts())
                    all << QStringLiteral("%1@%2,%3 w%4").arg(t->text).arg(t->from.x()).arg(t->from.y()).arg(t->width);
                ASSERT_NE(a, nullptr) << first << " at " << size << " " << mode << ": " << all.join(" | ") << " widths "
                                      << st.columnWidths[3];
                ASSERT_NE(b, nullptr) << second << " at " << size << " " << mode;
                // The second line may start no higher than the bottom of the first, with one unit
                // allowed for rounding.
                EXPECT_GE(b->from.y(), a->from.y() + a->height - 1) << second << " over " << first << " at " << size
                                                                    << " " << mode;
            }
        }
}

} // namespace
