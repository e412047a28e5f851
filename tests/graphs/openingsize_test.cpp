// The graphs window at the size it opens with on the demo firm: its point labels and axis title
// shown whole, a one-month line with its point visible, and the legend's amount columns wide
// enough for their figures; pictures kept under the build folder for review.
#include "demofirm.h"

#include "graphs/rukgpod.h"
#include "graphs/rukgrafi.h"

#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QChart>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

using namespace graphs;

namespace {

// Each test shows the graphs window on the demo ledger under a fixed clock, works it through its
// own buttons and date boxes, and then measures what was drawn. The chart is read from its
// graphics scene and the legend from its grid, in both cases after pending events have run. Every
// test ends by saving a picture under the name given here.
QString openingShot(const QString &name) { return testsupport::shotFile(QStringLiteral("graphs/") + name); }

// The texts the chart shows (axis labels and titles, legend), as drawn.
QStringList chartTexts(chart::ChartView *c)
{
    // The texts are laid out during the redraw, so it has to finish before the scene is read.
    c->refresh();
    QApplication::processEvents();
    QStringList out;
    for (QGraphicsItem *item : c->qchart()->scene()->items()) {
        // Hidden items stay in the scene and would add texts nobody sees.
        if (!item->isVisible())
            continue;
        // Qt's two text items share no base class with a text, so each is tried in turn.
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
            out << t->toPlainText();
        else if (auto *s = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            out << s->text();
    }
    return out;
}

// Opens the demo ledger before any window exists and fixes the date, so that the period drawn does
// not depend on the day of the run. Open windows, the legend among them, are deleted after each
// test.
struct GraphsWindow : ::testing::Test {
    void SetUp() override
    {
        graphtest::openDemo();
        graphs::registerWindows();
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 15), QTime(9, 0)));
    }
    void TearDown() override
    {
        for (QWidget *open : shell::WindowRegistry::instance().openWindows())
            delete open;
        vb::setClockForTesting(QDateTime());
    }
};

} // namespace

TEST_F(GraphsWindow, AtItsOpeningSizeNoLabelIsCut)
{
    auto *w = static_cast<RUKGRAFI *>(shell::WindowRegistry::instance().show("RUKGRAFI"));
    ASSERT_TRUE(w);
    // With only a few points the labels would have room anyway, and the test would show nothing.
    ASSERT_GT(w->GRAPH1->rowCount(), 6);
    const QStringList texts = chartTexts(w->GRAPH1);
    ASSERT_FALSE(texts.isEmpty());
    // A shortened text may end in the single ellipsis character or in three dots; both are looked
    // for.
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QChar(0x2026)) || t.endsWith(QLatin1String("..."))) << t.toStdString();
    // Exactly one match: the axis title is there with these words whole, and not drawn twice.
    EXPECT_TRUE(texts.filter(QStringLiteral("Zneski v 1000")).size() == 1) << texts.join('|').toStdString();
    EXPECT_TRUE(w->grab().save(openingShot("RUKGRAFI-opening-size")));
}

TEST_F(GraphsWindow, OneMonthLineShowsItsPoint)
{
    auto *w = static_cast<RUKGRAFI *>(shell::WindowRegistry::instance().show("RUKGRAFI"));
    ASSERT_TRUE(w);
    // One month leaves a single point in a series. A line through one point has no length, so only
    // a marker can make it visible.
    w->datumod->setMaskedText("01.11.2025");
    w->datumdo->setMaskedText("30.11.2025");
    w->Command2->click(); // draw anew for the period
    w->GRAPH1->setChartType(chart::Line2D);
    w->GRAPH1->refresh();
    QApplication::processEvents();
    int lines = 0;
    for (QAbstractSeries *s : w->GRAPH1->qchart()->series())
        if (auto *l = qobject_cast<QLineSeries *>(s)) {
            // The lines are counted because the check would otherwise pass on a chart without any
            // line series.
            ++lines;
            EXPECT_TRUE(l->pointsVisible()) << l->name().toStdString();
        }
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(w->grab().save(openingShot("RUKGRAFI-one-month-line")));
}

TEST_F(GraphsWindow, LegendShowsBothAmountColumnsWhole)
{
    auto &reg = shell::WindowRegistry::instance();
    auto *w = static_cast<RUKGRAFI *>(reg.show("RUKGRAFI"));
    ASSERT_TRUE(w);
    // The order matters: the choices and drawings come first, and Tabela then opens the legend for
    // what was last drawn.
    w->Ops->click();
    w->Command5->click();
    w->OpR->click();
    w->Command1->click();
    w->Tabela->click();
    auto *legend = static_cast<RukGpod *>(reg.openWindow("RukGpod"));
    ASSERT_TRUE(legend);
    legend->show();
    // Filled once it is on screen, with events run afterwards, so that the widths measured are the
    // final ones.
    legend->FillDataTable();
    QApplication::processEvents();
    grid::FlexGrid *g = legend->Gridpod;
    ASSERT_EQ(g->Cols(), 4) << "a legend of two amount columns";
    // Measured in the grid's own font, as another would give other widths.
    const QFontMetrics fm(g->font());
    int total = 0;
    for (int c = 0; c < g->Cols(); ++c)
        total += g->ColWidth(c);
    // All columns within the grid, beside its vertical scroll bar; each amount as wide as it is.
    const int room = (g->width() - g->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) * 15;
    // Column widths are in twips, 15 to a pixel: a grid 400 pixels wide with a bar of 17 has room
    // for 383 * 15 = 5745.
    EXPECT_LE(total, room);
    // Starts below the header and includes the last line, whose total may be the widest figure.
    for (int c = 2; c <= 3; ++c)
        for (int r = 1; r < g->Rows(); ++r)
            EXPECT_GE(g->ColWidth(c), fm.horizontalAdvance(g->TextMatrix(r, c)) * 15)
                << r << "," << c << " " << g->TextMatrix(r, c).toStdString();
    EXPECT_TRUE(legend->grab().save(openingShot("RukGpod-two-amount-columns")));
}
