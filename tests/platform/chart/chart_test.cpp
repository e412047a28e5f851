// The chart control: the state it keeps between drawings, and what Qt Charts draws of it.
#include "platform/chart/chartview.h"
#include "platform/chart/propertysink.h"
#include "platform/chart/recordingchart.h"

#include "platform/vb/error.h"
#include "support/testsupport.h"
#include "support/vberror.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMimeData>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

using namespace chart;
using testsupport::errorOf;

namespace {

// The counts are set before the data because setData raises error 9 for a point outside them. Each
// value tells where it belongs: series 2, point 3 holds 23. From 11 rows on the values overlap,
// since series 1, point 11 is 21, the same as series 2, point 1.
void fill(ChartControl &c, int type, int cols, int rows)
{
    c.setChartType(type);
    c.setColumnCount(cols);
    c.setRowCount(rows);
    for (int s = 1; s <= cols; ++s)
        for (int p = 1; p <= rows; ++p)
            c.setData(s, p, QString::number(s * 10 + p));
}

TEST(ChartModel, DataLabelsAndTheirDefaults)
{
    RecordingChart c;
    fill(c, Line2D, 2, 3);
    c.setData(1, 2, "1234,5");
    // An empty text leaves the point without a value, which is not the same as zero: data() then
    // returns nothing and the text export has an empty cell.
    c.setData(2, 3, "");
    EXPECT_EQ(c.data(1, 2), 1234.5);
    EXPECT_FALSE(c.data(2, 3).has_value());
    EXPECT_EQ(c.columnLabel(2, 1), "C2");
    EXPECT_EQ(c.rowLabel(3, 1), "R3");
    // Only the first label level falls back to "C2" or "R3"; a second level that was not set is
    // empty.
    EXPECT_EQ(c.columnLabel(2, 2), "");

    c.setRowLabelCount(2);
    c.setRowLabel(1, 1, "2012/1");
    c.setRowLabel(1, 2, "2011/1");
    // The levels are joined by a line break, level 1 first. Point 2 has no level 2 text, so its
    // label is the bare "R2" with no trailing break.
    EXPECT_EQ(c.pointLabel(1), "2012/1\n2011/1");
    EXPECT_EQ(c.pointLabel(2), "R2");

    // Out of range: error 9, nothing changed.
    EXPECT_EQ(errorOf([&] { c.setData(3, 1, "1"); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { c.setRowLabel(4, 1, "x"); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { c.setColumnLabel(1, 3, "x"); }), vb::err::SubscriptOutOfRange);

    // Deleting keeps the rest in place.
    c.deleteRows(1, 1);
    // The old row 2 moves up to become row 1, so its 1234.5 is now found at point 1.
    EXPECT_EQ(c.rowCount(), 2);
    EXPECT_EQ(c.data(1, 1), 1234.5);
    c.deleteRowLabels(1, c.rowLabelCount());
    EXPECT_EQ(c.rowLabelCount(), 0);
    // With no label level left, the point still gets its default name.
    EXPECT_EQ(c.pointLabel(1), "R1");

    // The rows are the old 2 and 3, renumbered R1 and R2: 1234,5 and 22, then 13 and the emptied
    // point. Cells are parted by tabs, lines end in CR LF, and the decimal comma comes back as it
    // was typed.
    EXPECT_EQ(c.dataAsText(), "\tC1\tC2\r\nR1\t1234,5\t22\r\nR2\t13\t\r\n");
}

TEST(ChartModel, PaletteHasTenDistinctColoursAndRepeats)
{
    QSet<QRgb> seen;
    for (int s = 1; s <= 10; ++s)
        seen.insert(seriesColour(s));
    // The set drops repeated colours, so ten entries mean that ten series can be told apart.
    EXPECT_EQ(seen.size(), 10);
    EXPECT_GE(paletteSize(), 10);
    // Series numbers start at 1, so the first number past the palette takes the first colour
    // again.
    EXPECT_EQ(seriesColour(1), seriesColour(paletteSize() + 1));
    RecordingChart c;
    EXPECT_EQ(c.seriesRgb(3), seriesColour(3));
}

TEST(ChartView, PiesOnePerPointSliceOfEachSeries)
{
    ChartView v;
    v.resize(800, 450);
    fill(v, Pie2D, 3, 2);
    v.setRowLabelCount(1);
    v.setRowLabel(1, 1, "PRIHODKI");
    v.setRowLabel(2, 1, "STROŠKI/ODHODKI");
    v.setLegendVisible(true);
    v.show();
    v.refresh();
    QApplication::processEvents();
    const auto series = v.qchart()->series();
    // The pies go by point and the slices by series: 3 columns and 2 rows give two pies of three
    // slices.
    ASSERT_EQ(series.size(), 2);
    for (int r = 0; r < 2; ++r) {
        auto *pie = qobject_cast<QPieSeries *>(series[r]);
        ASSERT_TRUE(pie);
        ASSERT_EQ(pie->count(), 3);
        EXPECT_EQ(pie->slices()[2]->color(), QColor::fromRgb(seriesColour(3)));
        // Slice 1 belongs to series 2, so it is 21 in the first pie (r = 0) and 22 in the second.
        EXPECT_EQ(pie->slices()[1]->value(), 20 + r + 1);
    }
    // The legend lists the series once.
    int shown = 0;
    const auto markers = v.qchart()->legend()->markers();
    for (QLegendMarker *m : markers)
        shown += m->isVisible() ? 1 : 0;
    // Qt makes a marker for every slice of both pies, 2 x 3 = 6; those of one pie have to be
    // hidden to leave three entries.
    EXPECT_EQ(markers.size(), 6);
    EXPECT_EQ(shown, 3);
}

TEST(ChartView, BarsLinesAndFlatThreeDimensionalTypes)
{
    const struct {
        int type;
        int bars;  // bar sets
        int lines; // line series
    } cases[] = {
        {Bar3D, 3, 0}, {Bar2D, 3, 0}, {Line3D, 0, 3}, {Line2D, 0, 3},
        {Step2D, 0, 3}, {Combination3D, 1, 2}, {XY2D, 0, 3},
    };
    for (const auto &c : cases) {
        ChartView v;
        fill(v, c.type, 3, 4);
        v.refresh();
        int bars = 0, lines = 0;
        for (QAbstractSeries *s : v.qchart()->series()) {
            // Several bar sets can share one bar series, so the sets are counted, while each line
            // is a series of its own. Bars and lines add up to the three filled series in every
            // case; the combination type splits them 1 and 2.
            if (auto *b = qobject_cast<QAbstractBarSeries *>(s))
                bars += static_cast<int>(b->count());
            if (qobject_cast<QLineSeries *>(s))
                ++lines;
        }
        EXPECT_EQ(bars, c.bars) << c.type;
        EXPECT_EQ(lines, c.lines) << c.type;
    }
}

TEST(ChartView, TitleFootnoteAndAxisTitleStayUntilChanged)
{
    ChartView v;
    fill(v, Line2D, 1, 12);
    v.setTextVisible(TextBox::Title, true);
    v.setText(TextBox::Title, "PRIHODKI IN STROŠKI V OBDOBJU");
    v.setTextVisible(TextBox::Footnote, true);
    v.setText(TextBox::Footnote, "VSA STROŠKOVNA MESTA");
    v.setValueAxisTitle("Zneski v 1000 EUR");
    v.refresh();
    // The second fill changes type, size and data but sets no texts, so whatever is drawn after it
    // comes from the state the control kept.
    fill(v, Bar2D, 2, 3);
    v.refresh();
    EXPECT_EQ(v.qchart()->title(), "PRIHODKI IN STROŠKI V OBDOBJU");
    // The view is never shown, so isVisible() would be false here; isVisibleTo() asks whether the
    // label would appear along with its parent.
    EXPECT_TRUE(v.footnoteLabel()->isVisibleTo(&v));
    EXPECT_EQ(v.footnoteLabel()->text(), "VSA STROŠKOVNA MESTA");
    bool titled = false;
    for (QAbstractAxis *a : v.qchart()->axes(Qt::Vertical))
        titled = titled || a->titleText() == "Zneski v 1000 EUR";
    EXPECT_TRUE(titled);
}

TEST(ChartView, CopyPutsPictureAndDataOnTheClipboard)
{
    ChartView v;
    v.resize(400, 300);
    fill(v, Bar2D, 1, 2);
    // Neither show() nor refresh() comes first: the copy has to produce the picture by itself.
    v.copyToClipboard();
    const QMimeData *m = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(), "\tC1\r\nR1\t11\r\nR2\t12\r\n");
    EXPECT_TRUE(m->hasImage());
}

TEST(ChartView, ScreenshotsOfTheTypes)
{
    for (int type : {Bar2D, Line2D, Area2D, Pie2D}) {
        ChartView v;
        v.resize(900, 500);
        // The pie gets five series and two points, which makes two pies of five slices; the other
        // types get two series of six points.
        fill(v, type, type == Pie2D ? 5 : 2, type == Pie2D ? 2 : 6);
        v.setLegendVisible(true);
        v.setTextVisible(TextBox::Title, true);
        v.setText(TextBox::Title, "Naslov");
        v.setTextVisible(TextBox::Footnote, true);
        v.setText(TextBox::Footnote, "Opomba pod grafom");
        v.setValueAxisTitle("Zneski v 1000 EUR");
        const QImage img = v.picture();
        EXPECT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(testsupport::shotFile(QStringLiteral("chart/type%1").arg(type))));
    }
}

TEST(ChartView, ClicksReachTheCallbacks)
{
    RecordingChart c;
    int clicks = 0, doubles = 0;
    c.onClick = [&] { ++clicks; };
    c.onDoubleClick = [&] { ++doubles; };
    c.click();
    c.doubleClick();
    // The two callbacks are separate: the double click leaves the click count at 1.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
}

TEST(PropertySink, RecordsSetsAndRefusesNamedOnes)
{
    RecordingPropertySink sink;
    sink.refused.insert("Palette");
    sink.setProperty("NumSets", vb::Variant(2));
    // A refused name raises 438 and is not recorded, which is why names() below lists just the two
    // other properties, in the order they were set.
    EXPECT_EQ(errorOf([&] { sink.setProperty("Palette", vb::Variant(1)); }), 438);
    sink.setProperty("GraphData", vb::Variant(1.5));
    EXPECT_EQ(sink.names(), QStringList({"NumSets", "GraphData"}));
    EXPECT_EQ(sink.valuesOf("GraphData").front().toDouble(), 1.5);
}

} // namespace

namespace {

TEST(ChartView, AxesOfAnEarlierDrawingGo)
{
    ChartView v;
    v.resize(600, 400);
    v.show();
    fill(v, Line2D, 2, 11);
    v.refresh();
    QApplication::processEvents();
    EXPECT_EQ(v.qchart()->axes().size(), 2);
    // The same view is reused on purpose: a pie has no axes, so the two made for the lines must be
    // removed from the chart, not just left unused.
    fill(v, Pie2D, 3, 2);
    v.refresh();
    QApplication::processEvents();
    EXPECT_EQ(v.qchart()->axes().size(), 0);
    const QImage img = v.picture();
    img.save(testsupport::shotFile(QStringLiteral("chart/line-then-pie")));
}

} // namespace

namespace {

// The texts the chart draws: labels, titles, legend entries.
QStringList drawnTexts(ChartView &v)
{
    QStringList out;
    // The view is looked up by its object name. If that name changes, the list comes back empty
    // and the label checks fail instead of passing unnoticed.
    auto *view = v.findChild<QChartView *>(QStringLiteral("chartView"));
    if (!view || !view->scene())
        return out;
    for (QGraphicsItem *i : view->scene()->items())
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(i); t && t->isVisible())
            out << t->toPlainText();
    return out;
}

} // namespace

// Long point labels (cost centres, months) are drawn whole, turned upright where they do not fit side
// by side; none is cut to "...".
TEST(ChartView, LongPointLabelsAreNotCut)
{
    for (int type : {Bar2D, Line2D}) {
        ChartView v;
        v.resize(700, 450);
        fill(v, type, 2, 8);
        for (int p = 1; p <= 8; ++p)
            v.setRowLabel(p, 1, QStringLiteral("Stroškovno mesto %1").arg(100 + p));
        v.setColumnLabel(1, 1, QStringLiteral("Primerjalno obdobje"));
        v.setColumnLabel(2, 1, QStringLiteral("Tekoče obdobje"));
        v.setLegendVisible(true);
        const QImage img = v.picture();
        img.save(testsupport::shotFile(QStringLiteral("chart/long-labels-%1").arg(type)));
        // The texts are read from the scene, so this has to follow picture(), which does the
        // drawing.
        const QStringList texts = drawnTexts(v);
        for (int p = 1; p <= 8; ++p)
            EXPECT_TRUE(texts.contains(QStringLiteral("Stroškovno mesto %1").arg(100 + p))) << type << " " << p;
        // Titles, axis and legend texts are searched too, both for three dots and for the single
        // ellipsis character.
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains(QStringLiteral("...")) || t.contains(QChar(0x2026))) << t.toStdString();
    }
}
