/*
 * Drives the page breaks of a report against a recording surface and checks what was printed,
 * counted and recorded. The fixture defines small page end, page head and body sections and fixes
 * the text at 240 twips a line on a page 16000 high, so whether a break is due can be worked out
 * from the pen's y. A test sets the pen, calls a break function and then reads the events through
 * texts() or the log. Sheet numbers run on in st from one break to the next, so the order of calls
 * within a test matters.
 */
#include "report/cells.h"
#include "report/columns.h"
#include "report/pages.h"
#include "reportfixture.h"

#include <QRegularExpression>

using reporttest::ReportTest;

namespace {

class PageTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        define("[KONEC_STRANI]\nNT=1\nT1=konec\nT1P=AL,LF,0\n"
               "[GLAVA0]\nNT=1\nT1=glava0\nT1P=AL,1,1\n"
               "[GLAVA]\nNT=1\nT1=Stran #STRAN#\nT1P=AL,5,1\n"
               "[TELO1]\ncrte=NE\n"
               "[TELO2]\ncrte=\n"
               "[POLJA2]\nNP=2\nP1=aaaa\nP2=bbbb\nPF=,10\nHCRTA=NE\nCRTA=NE\n");
        surface->fontSize = 12; // "X" is 240 twips high
        surface->scaleHeight = 16000;
    }
    // Gives what was printed since the log was last cleared: texts that are not blank, and for
    // other events except separator lines the log entry at the same index, so drawn and log() must
    // run in parallel. It clears the log at the end, so a second call straight after it returns an
    // empty list.
    QStringList texts()
    {
        QStringList t;
        for (const auto &d : surface->drawn) {
            if (d.kind == reporttest::Drawn::Text) {
                if (!d.text.trimmed().isEmpty())
                    t << d.text;
            }
            else if (d.kind != reporttest::Drawn::Line)
                t << surface->log()[qsizetype(&d - surface->drawn.data())];
        }
        surface->clearLog();
        return t;
    }
};

TEST_F(PageTest, BreaksOnlyWhenTheLinesDoNotFit)
{
    surface->y = 15000;
    double dy = 0;
    // The pen at 15000 plus 4 x 240 ends at 15960, within 16000; five lines would end at 16200.
    EXPECT_FALSE(report::Nova_stran(st, 4, dy, 1)); // 960 twips fit
    EXPECT_TRUE(surface->drawn.empty());
    EXPECT_EQ(st.sheetNumber, 1);
    EXPECT_EQ(surface->y, 15000);
    st.headerCount = 3;
    EXPECT_TRUE(report::Nova_stran(st, 5, dy, 1)); // 1200 do not
    EXPECT_EQ(texts(), QStringList({"konec", "NewPage", "glava0"}));
    EXPECT_EQ(st.sheetNumber, 2);
    EXPECT_EQ(st.headerCount, 0);
    EXPECT_EQ(dy, 0); // the top of the new page
    st.heightFactor = 1.2;
    surface->y = 15000;
    // The same five lines at the same height broke the page above; with the factor 1.2 they count
    // as fitting.
    EXPECT_FALSE(report::Nova_stran(st, 5, dy, 1));
}

TEST_F(PageTest, SeparatorsClosedUnlessTheBodySaysNo)
{
    report::DOKPostaviSirine(st, "POLJA2");
    surface->y = 15800;
    double dy = 2000;
    report::Nova_stran(st, 5, dy, 1); // TELO1: crte=NE
    EXPECT_TRUE(surface->log().filter(QRegularExpression("^L ")).isEmpty());
    surface->clearLog();
    surface->y = 15800;
    dy = 2000;
    st.separatorTop = 2000;
    report::Nova_stran(st, 5, dy, 2);
    // The one separator stands in the middle of the gap between the columns: "aaaa" is 4 x 100
    // twips wide and half of the 150 gap makes 475. It is closed at the pen's y, 15800.
    EXPECT_EQ(surface->log().filter(QRegularExpression("^L ")), QStringList({"L 475,2000-475,15800"}));
    EXPECT_EQ(st.separatorTop, 0);
}

TEST_F(PageTest, RichTextBreaksPrintNoPageEnd)
{
    st.rtfPrinting = true;
    surface->y = 15800;
    double dy = 0;
    EXPECT_TRUE(report::Nova_stran(st, 100, dy, 0));
    EXPECT_EQ(texts(), QStringList({"NewPage", "glava0"}));
}

TEST_F(PageTest, PageRangeOnThePrinterKillsSheetsBeforeIt)
{
    choices->from = "3";
    choices->to = "4";
    choices->landscape = true;
    QStringList events;
    for (int sheet = 1; sheet <= 4; ++sheet) {
        surface->y = 15800;
        double dy = 0;
        EXPECT_TRUE(report::Nova_stran(st, 500, dy, 0));
        events << texts().filter(QRegularExpression("^(NewPage|KillDoc|Orientation)")).join("+");
    }
    // One entry for each break: leaving sheets 1 and 2 discards the document, leaving 3 starts a
    // page, and leaving 4, the last one wanted, prints nothing. The orientation is set only after
    // the first discard.
    EXPECT_EQ(events, QStringList({"KillDoc+Orientation 2", "KillDoc", "NewPage", ""}));
    EXPECT_EQ(st.sheetNumber, 5);
}

TEST_F(PageTest, PageRangeInThePreviewStoresOnlyWantedPages)
{
    preview();
    choices->from = "3";
    choices->to = "4";
    st.pageCommands.clear();
    for (int sheet = 1; sheet <= 4; ++sheet) {
        report::PTC(st, QStringLiteral("list %1").arg(sheet));
        surface->y = 15800;
        double dy = 0;
        report::Nova_stran(st, 500, dy, 0);
    }
    EXPECT_EQ(st.preview->pageCount, 1);
    EXPECT_EQ(st.preview->label, "1");
    const auto &pages = report::handover().previewPages;
    // Stored pages count from 1, entry 0 being a placeholder, so one stored page makes a size of
    // 2. Sheet 4 is still not stored here, because its break lies beyond the wanted range.
    ASSERT_EQ(pages.size(), 2u);
    QStringList printed;
    for (const auto &e : pages[1]) {
        if (e.name.startsWith("Print") && !e.arg.toString().trimmed().isEmpty())
            printed << e.arg.toString();
    }
    // The head belongs to sheet 3 although it was printed by the break that ended sheet 2; what
    // sheets 1 and 2 had recorded is gone.
    EXPECT_EQ(printed, QStringList({"glava0", "list 3", "konec"}));
    EXPECT_EQ(surface->log().filter("Cls").size(), 3); // the picture is cleared at every started page
}

TEST_F(PageTest, BareEjectCountsNothing)
{
    surface->y = 15000;
    double dy = 0;
    report::TEST_NOVE_STRANI(st, 120, 3, dy); // 3 lines and 120 twips: 840 fit
    EXPECT_EQ(dy, 15000);
    EXPECT_TRUE(surface->drawn.empty());
    report::TEST_NOVE_STRANI(st, 5, 1, dy); // 1200 do not fit
    EXPECT_EQ(texts(), QStringList({"NewPage"}));
    EXPECT_EQ(st.sheetNumber, 1);
    // After the eject dy is one line of 240 below the top, and neither page end nor page head has
    // been printed.
    EXPECT_EQ(dy, 240);

    preview();
    surface->y = 15800;
    report::TEST_NOVE_STRANI(st, 2, 1, dy);
    EXPECT_EQ(st.preview->pageCount, 1);
    EXPECT_EQ(st.preview->label, "0"); // the label keeps its caption
}

TEST_F(PageTest, UnconditionalBreakStartsTheNextDocument)
{
    surface->y = 100;
    report::NAREDI_NOVOSTRAN(st);
    EXPECT_EQ(texts(), QStringList({"NewPage", "glava0"}));
    // The head's 1 mm counts as 57.6 twips, rounded to 58.
    EXPECT_EQ(st.textTopY, 58); // set at the top, then by the page head's text
    EXPECT_EQ(st.sheetNumber, 2);
    choices->to = "2";
    report::NAREDI_NOVOSTRAN(st);
    EXPECT_TRUE(texts().isEmpty());
    // Past the last wanted sheet nothing is printed, yet the sheet is still counted.
    EXPECT_EQ(st.sheetNumber, 3);
}

TEST_F(PageTest, TextFlowsOverPagesWithHeaderAndColumns)
{
    report::DOKPostaviSirine(st, "POLJA2");
    st.bodyLevel = 2;
    st.pageEndReserve = 1;
    surface->scaleHeight = 3000;
    surface->x = 700;
    surface->y = 2000;
    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("v%1").arg(i);
    report::PTC(st, lines.join("\r\n"));
    const QStringList l = surface->log();
    EXPECT_TRUE(l.contains("NewPage"));
    EXPECT_TRUE(l.filter("T konec").size() >= 1);
    EXPECT_TRUE(l.filter("T Stran 1").size() == 1);
    EXPECT_TRUE(l.filter("T aaaa").size() >= 1);
    for (const QString &t : l.filter(QRegularExpression("^T v")))
        EXPECT_TRUE(t.contains("@700,")) << t;
    // No line is lost or printed twice where the text crosses the break, and the check above holds
    // the lines of the new page to the x the text began at.
    EXPECT_EQ(l.filter(QRegularExpression("^T v")).size(), 8);
}

} // namespace
