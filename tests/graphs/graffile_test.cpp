// The graph definition file: reading, writing, the round trip and the push into the older control.
#include "graphs/graffile.h"
#include "graphs/io.h"

#include "platform/chart/propertysink.h"
#include "platform/text/codepage.h"
#include "platform/ui/testprompter.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace graphs;

namespace {

class GraphFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGraphDefinition();
        ResetGraphDefinition();
    }
    QString write(const char *name, const QString &text) { return dir.write(name, text::encodeCp1250(text)); }
    QStringList lines(const QString &path) { return text::decodeCp1250(dir.read(QFileInfo(path).fileName())).split("\r\n"); }
    QStringList numbers(const ValueArray &l, int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QString::number(l.at(i).toDouble());
        return out;
    }
    QStringList texts(const TextList &l, int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << l[size_t(i)];
        return out;
    }

    GraphDefinition &g = graph();
    testsupport::TempDir dir;
};

TEST_F(GraphFileTest, ReadsKeyAndValueLines)
{
    const QString path = write("graf.def",
                               "1, 2 ; prve vrednosti\r\n"
                               "3\r\n"
                               "  .tt = \"Naslov; s podpičjem\" ; opomba\r\n"
                               ".LA\r\n"
                               "jan,feb\r\n"
                               "mar\r\n"
                               "; samo opomba\r\n"
                               ".LG Stroški;\"x\"\r\n"
                               ".la x=y\r\n"
                               ".\r\n"
                               "99\r\n"
                               ".NS 1\r\n"
                               ".np=3\r\n");
    LoadGraphFile(path);
    EXPECT_EQ(g.graphItemFlags[itemGD], 3);
    EXPECT_EQ(numbers(g.graphGD, 3), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g.graphTitles[itemTT], "Naslov; s podpičjem");
    EXPECT_EQ(texts(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"jan", "feb", "mar"}));
    // "Stroški;"x"": the ";" with a quote after it is no comment; the list ends at it.
    EXPECT_EQ(texts(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"Stroški"}));
    EXPECT_EQ(g.graphNP, 3);

    QString line = ".LA x=y";
    EXPECT_EQ(SplitKeyLine(line), "LA X");
    EXPECT_EQ(line, "y");
    line = ".lg   Vrednost z  presledki";
    EXPECT_EQ(SplitKeyLine(line), "LG");
    EXPECT_EQ(line, "Vrednost z  presledki");
    line = ".=5";
    EXPECT_EQ(SplitKeyLine(line), "=5");
    EXPECT_EQ(line, "");
}

TEST_F(GraphFileTest, MissingFileAndReadErrors)
{
    SetGraphItem("TT", "Ostane");
    LoadGraphFile(dir.file("ni.def"));
    EXPECT_EQ(g.graphTitles[itemTT], "Ostane");

    ui::TestPrompter prompter;
    prompter.answer(ui::vbOK);
    LoadGraphFile(write("napaka.def", ".BT Prebrano\r\n.FS 40000\r\n.LT Ne\r\n"));
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.last().text, "NAPAKA MED ČITANJEM DATOTEKE");
    EXPECT_EQ(prompter.last().title, "GRAF");
    EXPECT_EQ(prompter.last().style, ui::vbExclamation);
    EXPECT_EQ(g.graphTitles[itemBT], "Prebrano");
    EXPECT_EQ(g.graphItemFlags[itemLT], 0);
}

TEST_F(GraphFileTest, ListLinesEndAfterTheEntryPastSixty)
{
    for (int i = 0; i < 12; ++i)
        SetGraphItem("GD", "123");
    SetGraphItem("LA", "samo");
    const QString path = dir.file("gd.def");
    SaveGraphFile(path);
    const QStringList l = lines(path);
    EXPECT_EQ(l[0], ".NS 1");
    EXPECT_EQ(l[1], ".NP 1");
    EXPECT_EQ(l[2].size(), 62);
    EXPECT_EQ(l[2], ".GD  123,  123,  123,  123,  123,  123,  123,  123,  123,  123");
    EXPECT_EQ(l[3], ".GD  123,  123");
    EXPECT_EQ(l[4], ".LA samo");
    EXPECT_EQ(l.last(), "");
}

TEST_F(GraphFileTest, RoundTripOfWhatTheWindowsUse)
{
    SetGraphItem("TT", "PRIHODKI IN STROŠKI");
    SetGraphItem("BT", "");
    g.graphNS = 2;
    g.graphNP = 3;
    SetGraphItem("GD", "1.5,-2,0.25,4,5,6");
    SetGraphItem("LA", "2012/1,2012/2,2012/3");
    SetGraphItem("LG", "STROŠKI,PRIHODKI");
    SetGraphItem("GT", "LINE");
    SetGraphItem("YMIN", "100");
    SetGraphItem("FFTT", "SWISS");
    SetGraphItem("PTT", "Prva vrstica");
    SetGraphItem("PTT", "Druga vrstica");
    SetGraphItem("PTTFT", "BI");
    const QString path = dir.file("krog.def");
    SaveGraphFile(path);
    const QStringList l = lines(path);
    EXPECT_TRUE(l.contains(".BT "));
    EXPECT_TRUE(l.contains(".GT 3"));
    EXPECT_TRUE(l.contains(".GD  1.5, -2,  .25,  4,  5,  6"));
    EXPECT_TRUE(l.contains(".FFTT 1"));
    EXPECT_TRUE(l.contains(".PTTFT BI"));
    const int ptt = static_cast<int>(l.indexOf(".PTT"));
    ASSERT_GT(ptt, 0);
    EXPECT_EQ(l[ptt + 1], "Prva vrstica");

    ResetGraphDefinition();
    g.graphTitles[itemTT].clear();
    LoadGraphFile(path);
    EXPECT_EQ(g.graphTitles[itemTT], "PRIHODKI IN STROŠKI");
    EXPECT_EQ(g.graphNS, 2);
    EXPECT_EQ(g.graphNP, 3);
    EXPECT_EQ(numbers(g.graphGD, g.graphItemFlags[itemGD]), QStringList({"1.5", "-2", "0.25", "4", "5", "6"}));
    EXPECT_EQ(texts(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"2012/1", "2012/2", "2012/3"}));
    EXPECT_EQ(texts(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"STROŠKI", "PRIHODKI"}));
    EXPECT_EQ(g.graphPTT, "Prva vrstica\r\nDruga vrstica");
    EXPECT_EQ(g.graphPTTFT, 3);
    EXPECT_EQ(g.graphFontItems[28], 1);
}

TEST_F(GraphFileTest, PushIntoTheOlderControl)
{
    const struct {
        int ns, np;
        bool pushed;
    } sizes[] = {{60, 64, false}, {60, 63, true}};
    for (const auto &s : sizes) {
        ResetGraphDefinition();
        g.graphNS = static_cast<int16_t>(s.ns);
        g.graphNP = static_cast<int16_t>(s.np);
        chart::RecordingPropertySink sink;
        ApplyToGraphControl(sink);
        EXPECT_EQ(!sink.sets.empty(), s.pushed) << s.ns * s.np;
    }

    ResetGraphDefinition();
    g.graphNS = 2;
    SetGraphItem("GD", "50,150");
    SetGraphItem("YMIN", "100");
    SetGraphItem("LG", "A,B");
    SetGraphItem("TT", "Naslov");
    SetGraphItem("PA", "PASTEL");
    SetGraphItem("FSLG", "12");
    chart::RecordingPropertySink sink;
    sink.refused.insert("Palette");
    ApplyToGraphControl(sink);
    EXPECT_EQ(sink.names(), QStringList({"NumSets", "AutoInc", "GraphData", "GraphData", "AutoInc", "LegendText",
                                         "LegendText", "GraphTitle", "FontUse", "FontSize", "YAxisMin"}));
    EXPECT_EQ(sink.valuesOf("GraphData")[0].toDouble(), 100);
    EXPECT_EQ(sink.valuesOf("GraphData")[1].toDouble(), 150);
    EXPECT_EQ(sink.valuesOf("FontUse")[0].toLong(), 3);
}

TEST_F(GraphFileTest, SwitchingFilesAsksToSaveTheUnsavedOne)
{
    const QString other = write("drugi.def", ".TT Drugi\r\n");
    g.currentGraphFile = dir.file("prvi.def");
    SetGraphItem("TT", "Prvi");
    g.graphSaved = false;
    ui::TestPrompter prompter;
    prompter.answerYes();
    chart::RecordingPropertySink sink;
    SwitchGraphFile(other, sink);
    EXPECT_EQ(prompter.last().text, "Shrani " + dir.file("prvi.def"));
    EXPECT_EQ(prompter.last().style, ui::vbYesNo | ui::vbQuestion);
    EXPECT_TRUE(QFileInfo::exists(dir.file("prvi.def")));
    EXPECT_EQ(g.currentGraphFile, other);
    EXPECT_EQ(g.graphTitles[itemTT], "Drugi");
    EXPECT_EQ(sink.valuesOf("GraphTitle").front().toString(), "Drugi");
}

} // namespace
