// Rich-text blocks on the fake surface, laid out by a stand-in layout whose lines are known:
// where each part of a block goes, what a page break inside a block prints, the frame, the
// page range ending inside a block, and the character-by-character mode.
#include "report/columns.h"
#include "report/pages.h"
#include "report/replay.h"
#include "report/richtext.h"
#include "report/sections.h"
#include "reportfixture.h"

#include "platform/rtf/rtf.h"

#include <QTextCursor>
#include <QTextDocument>

using reporttest::ReportTest;

namespace {

// Every ten characters make a line 200 twips high; the part is drawn as the text "[first,next)".
struct Part {
    QRectF area;
    int first = 0;
    int next = 0;
};

report::RichTextFormatter stripes(std::vector<Part> &parts)
{
    return [&parts](report::Surface &o, QTextDocument &doc, const QRectF &area, int first) {
        const int length = std::max(0, doc.characterCount() - 1);
        const int lines = int(area.height() / 200);
        const int next = std::min(length, first + 10 * std::max(0, lines));
        parts.push_back({area, first, next});
        if (next > first) {
            o.setCurrentX(area.left());
            o.setCurrentY(area.top());
            o.Print(QStringLiteral("[%1,%2)").arg(first).arg(next), false);
        }
        return report::RichTextPart{next, area.top() + 200.0 * std::ceil((next - first) / 10.0)};
    };
}

// A 10-point page of 16838 twips holds 84 lines; 2000 characters are 200 lines: three pages.
QString text(int characters)
{
    return QString(characters, QLatin1Char('a'));
}

class RichTextTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        report::handover().ImeIzpisa = QStringLiteral("POR_T");
        define("[GLAVA]\nNT=1\nT1=Glava #STRAN#\nT1P=AL,0,10\n"
               "[KONEC_STRANI]\nNT=1\nT1=se nadaljuje\nT1P=AL,LF,10\n"
               "[POLJA1]\nNP=2\nP1='Šifra     '\nP2='Naziv     '\nPF=Arial,10\nPX=10\n");
        report::DOKPostaviSirine(st, "POLJA1");
        report::setColumnEdges(st);
        st.bodyLevel = 1;
        blocks = std::make_shared<report::RichTextBlocks>(stripes(parts));
        st.richText = blocks;
    }

    int count(const QString &t) const
    {
        int n = 0;
        for (const auto &d : surface->drawn)
            n += d.kind == reporttest::Drawn::Text && d.text.startsWith(t);
        return n;
    }

    std::vector<Part> parts;
    std::shared_ptr<report::RichTextBlocks> blocks;
};

TEST_F(RichTextTest, ABlockFlowsOverPagesUnderTheHeaderAndTheColumnHeads)
{
    st.inItemBody = true;
    surface->y = 1000;
    blocks->RTFtisk(st, text(2000), 2);

    ASSERT_EQ(parts.size(), 3u);
    // Page 1 keeps two lines of "H" free at its foot; the later pages go down to its bottom.
    EXPECT_EQ(parts[0].area, QRectF(QPointF(0, 1000), QPointF(11906, 16838 - 400)));
    EXPECT_EQ(parts[1].area.bottom(), 16838);
    EXPECT_EQ(parts[2].area.bottom(), 16838);
    EXPECT_EQ(parts[1].first, parts[0].next);
    EXPECT_EQ(parts[2].first, parts[1].next);
    EXPECT_EQ(parts[2].next, 2000);
    // Each new page: the header, then the column heads, then the block below them.
    EXPECT_EQ(count("Glava"), 2);
    EXPECT_EQ(count("Šifra"), 2);
    EXPECT_EQ(count("se nadaljuje"), 0) << "no page foot inside a block";
    double headsY = -1;
    for (const auto &d : surface->drawn)
        if (d.text.startsWith("Šifra"))
            headsY = d.y;
    EXPECT_GT(parts[2].area.top(), headsY);
    EXPECT_FALSE(st.rtfPrinting);
    EXPECT_DOUBLE_EQ(surface->y, parts[2].area.top() + 200.0 * std::ceil((2000 - parts[2].first) / 10.0));

    // Outside a level's records the column heads are not repeated.
    parts.clear();
    surface->clearLog();
    st.inItemBody = false;
    surface->y = 1000;
    blocks->RTFtisk(st, text(2000), 0);
    EXPECT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].area.bottom(), 16838) << "a company text keeps no foot reserve";
    EXPECT_EQ(count("Šifra"), 0);
}

TEST_F(RichTextTest, TheFirstAreaFollowsTheRoomLeftOnThePage)
{
    struct Case {
        const char *what;
        double y;
        int zkonec;
        double heightFactor;
        double top, bottom;
    } cases[] = {
        {"room enough", 1000, 2, 1.0, 1000, 16438},
        {"less than a line above the reserve: two lines into it", 16300, 2, 1.0, 16300, 16700},
        {"cut at the page bottom: starts a line and a half higher", 16700, 2, 1.0, 16400, 16838},
        {"a magnified preview wants more room", 16400, 0, 3.0, 16100, 16838},
    };
    for (const Case &c : cases) {
        parts.clear();
        surface->y = c.y;
        st.heightFactor = c.heightFactor;
        blocks->RTFtisk(st, text(10), c.zkonec);
        ASSERT_FALSE(parts.empty()) << c.what;
        EXPECT_EQ(parts[0].area.top(), c.top) << c.what;
        EXPECT_EQ(parts[0].area.bottom(), c.bottom) << c.what;
    }
}

TEST_F(RichTextTest, PreviewRecordsOnePartPerPage)
{
    preview();
    report::handover().previewPages.assign(1, {});
    surface->y = 1000;
    blocks->RTFtisk(st, text(2000), 2);
    report::storePreviewPage(st);

    std::vector<QVariantList> records;
    for (const auto &page : report::handover().previewPages)
        for (const auto &e : page)
            if (e.name == "RTF")
                records.push_back(e.arg.toList());
    ASSERT_EQ(records.size(), 3u);
    for (const auto &r : records)
        ASSERT_EQ(r.size(), 11);
    EXPECT_EQ(records[0][0].toString(), text(2000));
    EXPECT_EQ(records[0][3].toDouble(), 11906 + 1000) << "the preview's page is 1000 twips wider";
    EXPECT_EQ(records[0][6].toDouble(), 1000);
    EXPECT_EQ(records[0][9].toInt(), 0);
    EXPECT_EQ(records[0][10].toInt(), records[1][9].toInt());
    EXPECT_EQ(records[1][10].toInt(), records[2][9].toInt());
    EXPECT_EQ(records[2][10].toInt(), -1);
    // One block per stored page.
    EXPECT_EQ(report::handover().previewPages.size(), 4u);
}

TEST_F(RichTextTest, AFrameTakesWhatFitsAndNothingMore)
{
    surface->y = 1000;
    surface->x = 500;
    st.rtfPrinting = true;
    blocks->PrintRTFOKVIR(st, text(2000), 2268.4, 5670.6);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].area, QRectF(QPointF(500, 1000), QPointF(5671, 2268)));
    EXPECT_EQ(parts[0].next, 60);
    EXPECT_EQ(count("Glava"), 0) << "no page break";
    EXPECT_EQ(surface->y, 2200);
    EXPECT_FALSE(st.rtfPrinting);

    // A frame whose bottom lies above the pen prints nothing.
    parts.clear();
    surface->y = 3000;
    blocks->PrintRTFOKVIR(st, text(20), 2268, 5670);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(surface->y, 3000);
}

TEST_F(RichTextTest, AnEmptyBlockPrintsNothingAndAStuckOneEnds)
{
    surface->y = 1000;
    blocks->RTFtisk(st, QString(), 2);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(surface->y, 1000);

    // A layout that places nothing never loops.
    int calls = 0;
    report::RichTextBlocks stuck([&](report::Surface &, QTextDocument &, const QRectF &area, int first) {
        ++calls;
        return report::RichTextPart{first, area.top()};
    });
    stuck.RTFtisk(st, text(100), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count("Glava"), 0);
}

TEST_F(RichTextTest, TheLastPageOfTheRangeEndsTheBlockAndTheRun)
{
    choices->to = "1";
    surface->y = 1000;
    blocks->RTFtisk(st, text(2000), 2);
    EXPECT_EQ(parts.size(), 1u) << "nothing drawn over the bottom of the last page";
    EXPECT_TRUE(core::runState().stopRequested);
    EXPECT_TRUE(st.rangeEnded);
    EXPECT_EQ(count("Glava"), 0);
    core::runState().stopRequested = false;
}

// The margins of the report after a block: restored in the report families, the pen under the
// block.
TEST_F(RichTextTest, MarginsComeBackAfterABlockInTheReportFamilies)
{
    for (const char *family : {"POR_T", "XYZ"}) {
        report::handover().ImeIzpisa = QString::fromLatin1(family);
        surface->scaleTop = -567;
        surface->scaleLeft = -283;
        surface->y = 1000;
        parts.clear();
        blocks->RTFtisk(st, text(10), 0);
        if (QString::fromLatin1(family).startsWith("POR")) {
            EXPECT_EQ(surface->scaleTop, -567);
            EXPECT_EQ(surface->scaleLeft, -283);
            EXPECT_EQ(surface->y, 1000 + 200 - 567) << "the pen keeps its place on the page";
        } else {
            EXPECT_EQ(surface->y, 1200);
        }
    }
}

// Character by character: each character in its own font, tabs at the paragraph's stops,
// a new line lower by the line's height and ten twips.
TEST_F(RichTextTest, SoftModePrintsEachCharacterInItsFontAtTheTabStops)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat bf;
    bf.setTabPositions({QTextOption::Tab(2000 / rtf::kTwipsPerPixel, QTextOption::LeftTab),
                        QTextOption::Tab(4000 / rtf::kTwipsPerPixel, QTextOption::LeftTab)});
    c.setBlockFormat(bf);
    QTextCharFormat small;
    small.setFontFamilies({QStringLiteral("Arial")});
    small.setFontPointSize(10);
    QTextCharFormat big = small;
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    c.insertText("a", small);
    c.insertText("\tB", big);
    c.insertText("\tc", small);
    c.insertBlock();
    c.insertText("d", small);
    const QString rtfText = QString::fromLatin1(rtf::write(doc));

    st.softRtf = true;
    surface->y = 1000;
    surface->fontSize = 12;
    surface->bold = false;
    report::RichTextBlocks soft;
    soft.RTFtisk(st, rtfText, 0);

    std::vector<reporttest::Drawn> chars;
    for (const auto &d : surface->drawn)
        if (d.kind == reporttest::Drawn::Text)
            chars.push_back(d);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].text, "a");
    EXPECT_EQ(chars[0].x, 0);
    EXPECT_EQ(chars[0].y, 1000);
    EXPECT_EQ(chars[1].text, "B");
    EXPECT_NEAR(chars[1].x, 2000, 1);
    EXPECT_TRUE(chars[1].bold);
    EXPECT_EQ(chars[1].size, 20);
    EXPECT_EQ(chars[1].y, 1000);
    EXPECT_EQ(chars[2].text, "c");
    EXPECT_NEAR(chars[2].x, 4000, 1);
    EXPECT_FALSE(chars[2].bold);
    EXPECT_EQ(chars[2].y, 1000 + 400 - 200) << "a smaller character sits on the line's bottom";
    EXPECT_EQ(chars[3].text, "d");
    EXPECT_EQ(chars[3].x, 0);
    EXPECT_EQ(chars[3].y, 1000 + 400 + 10);
    EXPECT_TRUE(parts.empty()) << "no formatted parts in this mode";
    // The font of the report comes back; underline is off.
    EXPECT_EQ(surface->fontSize, 12);
    EXPECT_FALSE(surface->bold);
    EXPECT_EQ(surface->charset, 238);
}

} // namespace

namespace {

// A zoomed page keeps its margins in proportion: rich text, laid from the page's corner, stays
// where it was among the texts placed within the margins.
TEST_F(RichTextTest, AZoomedReplayZoomsTheMarginsToo)
{
    report::replayEntry(*surface, {"ScaleTop", 4, -567.0}, 0.5);
    report::replayEntry(*surface, {"ScaleLeft", 4, -850.0}, 0.5);
    EXPECT_EQ(surface->scaleTop, -283.5);
    EXPECT_EQ(surface->scaleLeft, -425);
}

} // namespace
