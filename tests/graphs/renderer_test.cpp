// The renderer on a chart control that only records what a drawing shows.
#include "graphs/io.h"
#include "graphs/renderer.h"

#include "platform/chart/recordingchart.h"
#include "platform/vb/error.h"

#include <gtest/gtest.h>

using namespace graphs;
using chart::RecordingChart;
using chart::TextBox;

namespace {

// Fills graph definitions by hand, draws them through RISIgraf onto a RecordingChart and reads
// back the series, labels and titles it shows. The definition is global, filled through
// SetGraphItem or directly through g, so SetUp clears it and cases within a test reset it. The
// chart keeps its state from one drawing to the next inside a test, and the title and legend tests
// depend on that.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGraphDefinition();
        ResetGraphDefinition();
    }
    // The drawn values of one series, "-" for an empty point.
    QStringList series(int s) const
    {
        QStringList out;
        for (int p = 1; p <= chart.rowCount(); ++p) {
            const auto v = chart.data(s, p);
            out << (v ? QString::number(*v) : QStringLiteral("-"));
        }
        return out;
    }
    GraphDefinition &g = graph();
    RecordingChart chart;
};

// A lower limit of 1000 lifts 500, -20 and the empty third point to 1000 and leaves 2500 alone.
// With a limit of zero, a negative one or none, nothing is lifted: -20 stays even under the limit
// 0, and the empty point stays empty.
TEST_F(RendererTest, ValuesBelowAPositiveLowerLimitAreRaised)
{
    const struct {
        const char *ymin; // nullptr: not set
        QStringList drawn;
    } cases[] = {
        {"1000", {"1000", "1000", "1000", "1000", "2500"}},
        {nullptr, {"500", "-20", "-", "1000", "2500"}},
        {"0", {"500", "-20", "-", "1000", "2500"}},
        {"-50", {"500", "-20", "-", "1000", "2500"}},
    };
    for (const auto &c : cases) {
        ResetGraphDefinition();
        g.graphNS = 1;
        g.graphNP = 5;
        // Fills points 1 and 2 only; with 4 and 5 set below, point 3 remains without a value.
        SetGraphItem("GD", "500,-20");
        g.graphGD.at(4) = vb::Variant(1000.0);
        g.graphGD.at(5) = vb::Variant(2500.0);
        if (c.ymin)
            SetGraphItem("YMIN", c.ymin);
        RISIgraf(chart, true, ChartWindow::Graphs);
        EXPECT_EQ(series(1), c.drawn) << (c.ymin ? c.ymin : "unset");
    }
}

// The signs of graphNS and graphNP choose how graphGD is read. Both positive: a plain list, series
// after series, so with two points series 3 takes the fifth and sixth values.
TEST_F(RendererTest, LayoutsOfTheValuesBySign)
{
    g.graphNS = 3;
    g.graphNP = 2;
    SetGraphItem("GD", "1,2,3,4,5,6");
    RISIgraf(chart, false, ChartWindow::Graphs);
    EXPECT_EQ(chart.columnCount(), 3);
    EXPECT_EQ(series(1), QStringList({"1", "2"}));
    EXPECT_EQ(series(3), QStringList({"5", "6"}));

    ResetGraphDefinition();
    g.graphNS = -2;
    g.graphNP = 12;
    // A negative graphNS means a table with the series first, graphGD(s - 1, p): the first index
    // starts at 0, the points at 1. Series 2 is therefore row 1, from 101 to 112.
    g.graphGD.makeTable(1, 12);
    for (int p = 1; p <= 12; ++p) {
        g.graphGD.at(0, p) = vb::Variant(double(p));
        g.graphGD.at(1, p) = vb::Variant(100.0 + p);
    }
    RISIgraf(chart, false, ChartWindow::Graphs);
    EXPECT_EQ(chart.columnCount(), 2);
    EXPECT_EQ(chart.rowCount(), 12);
    EXPECT_EQ(series(2).first(), "101");
    EXPECT_EQ(series(2).last(), "112");

    // Points first: graphGD(p - 1, s).
    ResetGraphDefinition();
    g.graphNS = 3;
    g.graphNP = -2;
    g.graphGD.makeTable(1, 3);
    for (int s = 1; s <= 3; ++s) {
        g.graphGD.at(0, s) = vb::Variant(double(s));
        g.graphGD.at(1, s) = vb::Variant(10.0 * s);
    }
    RISIgraf(chart, false, ChartWindow::Graphs);
    EXPECT_EQ(series(3), QStringList({"3", "30"}));
}

// Legends are dealt round the series: with three series L4 falls to series 1 again, giving "L1,
// L4" on two levels. A series that gets none keeps its default name, here C3.
TEST_F(RendererTest, LegendLevelsFollowTheNumberOfLegends)
{
    const struct {
        int ns;
        const char *lg;
        QStringList names; // the series as the legend shows them
        int levels;
    } cases[] = {
        {3, "L1,L2,L3,L4,L5,L6", {"L1, L4", "L2, L5", "L3, L6"}, 2},
        {3, "L1,L2", {"L1", "L2", "C3"}, 1},
        {1, "L1,L2", {"L1, L2"}, 2},
    };
    for (const auto &c : cases) {
        ResetGraphDefinition();
        g.graphNS = static_cast<int16_t>(c.ns);
        g.graphNP = 1;
        SetGraphItem("LG", c.lg);
        RISIgraf(chart, true, ChartWindow::Graphs);
        EXPECT_TRUE(chart.legendVisible());
        EXPECT_EQ(chart.columnLabelCount(), c.levels) << c.lg;
        QStringList names;
        for (int s = 1; s <= chart.columnCount(); ++s)
            names << chart.seriesName(s);
        EXPECT_EQ(names, c.names) << c.lg;
    }
    // Still the drawing of the last case, "L1, L2" on one series: level 1 holds the later legend,
    // and the earlier one sits above it carrying the comma.
    EXPECT_EQ(chart.columnLabel(1, 1), "L2");
    EXPECT_EQ(chart.columnLabel(1, 2), "L1,");

    // A cleared box touches neither the legend's visibility nor the labels: the defaults stay.
    chart.setLegendVisible(false);
    RISIgraf(chart, false, ChartWindow::Graphs);
    EXPECT_FALSE(chart.legendVisible());
    // The drawing before named this series "L1, L2", so a redraw must put the default names back.
    EXPECT_EQ(chart.seriesName(1), "C1");
}

// The second definition gives only TT, so the footnote and the axis title on the chart must
// survive from the first drawing.
TEST_F(RendererTest, TitlesNotSetKeepThePreviousDrawing)
{
    SetGraphItem("TT", "Prvi");
    SetGraphItem("BT", "Noga");
    SetGraphItem("LT", "Os");
    RISIgraf(chart, true, ChartWindow::Graphs);
    EXPECT_TRUE(chart.textVisible(TextBox::Title));
    EXPECT_EQ(chart.textPosition(TextBox::Title), 1);
    EXPECT_EQ(chart.textPosition(TextBox::Footnote), 6);

    ResetGraphDefinition();
    SetGraphItem("TT", "Drugi");
    RISIgraf(chart, true, ChartWindow::Graphs);
    EXPECT_EQ(chart.text(TextBox::Title), "Drugi");
    EXPECT_EQ(chart.text(TextBox::Footnote), "Noga");
    EXPECT_TRUE(chart.textVisible(TextBox::Footnote));
    EXPECT_EQ(chart.valueAxisTitle(), "Os");

    // After a reset the old title is still stored but not set: no title is drawn anew.
    ResetGraphDefinition();
    g.graphTitles[itemTT] = "Star";
    RISIgraf(chart, true, ChartWindow::Graphs);
    EXPECT_EQ(chart.text(TextBox::Title), "Drugi");
    // The chart type was never given: 0.
    EXPECT_EQ(chart.chartType(), 0);
}

TEST_F(RendererTest, PointLabelsOfTheTwoWindows)
{
    g.graphNS = 1;
    g.graphNP = 12;
    g.graphGD.extendList(12);
    // Each call appends one label, so the loop labels all twelve points.
    for (int i = 1; i <= 12; ++i)
        SetGraphItem("LA", QStringLiteral(" 2012/%1 ").arg(i));
    SetGraphItem("LA2", "2011/1,2011/2,2011/3");

    RISIgraf(chart, true, ChartWindow::Graphs);
    EXPECT_EQ(chart.rowLabelCount(), 2);
    EXPECT_EQ(chart.rowLabel(1, 1), " 2012/1 "); // as stored
    EXPECT_EQ(chart.rowLabel(1, 2), "");

    // Only the full-screen window shows LA2, as the second level. It has three labels for twelve
    // points, and point 12 gets an empty one.
    RISIgraf(chart, true, ChartWindow::FullScreen);
    EXPECT_EQ(chart.rowLabel(1, 1), "2012/1"); // trimmed
    EXPECT_EQ(chart.rowLabel(3, 2), "2011/3");
    EXPECT_EQ(chart.rowLabel(12, 1), "2012/12");
    EXPECT_EQ(chart.rowLabel(12, 2), "");
    EXPECT_EQ(chart.pointLabel(2), "2012/2\n2011/2");
}

// The third label has no point to go to. Full screen keeps the labels already placed and still
// draws the title; the graphs window lets the error reach its caller.
TEST_F(RendererTest, FullScreenSkipsAFailingStepGraphsWindowDoesNot)
{
    // More labels than points break the producers' contract.
    g.graphNS = 1;
    g.graphNP = 2;
    SetGraphItem("LA", "a,b,c");
    SetGraphItem("TT", "Naslov");
    RISIgraf(chart, true, ChartWindow::FullScreen);
    EXPECT_EQ(chart.rowLabel(2, 1), "b");
    EXPECT_EQ(chart.text(TextBox::Title), "Naslov");

    RecordingChart other;
    EXPECT_THROW(RISIgraf(other, true, ChartWindow::Graphs), vb::Error);
}

} // namespace
