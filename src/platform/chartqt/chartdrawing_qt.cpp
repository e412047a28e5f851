// The chart control drawn with Qt Charts (chartdrawing.h):
//  - bars, lines, areas and steps: one series per column over the points as categories;
//    the 3D types are drawn flat; the combination draws column 1 as bars, the others as lines;
//  - pie: one pie per point, side by side, with one slice per column; the legend lists the
//    columns once and each pie is captioned with its point's label;
//  - XY: the columns as lines with their points marked;
//  - the title above the plot, the value axis titled.
#include "platform/chart/chartcontrol.h"
#include "platform/chart/chartdrawing.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScopeGuard>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace chart {
namespace {

bool isPie(int type) { return type == Pie2D; }
bool isLine(int type) { return type == Line2D || type == Line3D; }
bool isArea(int type) { return type == Area2D || type == Area3D; }
bool isStep(int type) { return type == Step2D || type == Step3D; }

class QtChartDrawing : public ChartDrawing {
public:
    QtChartDrawing(QWidget *parent, FontResolver fonts) : fonts_(fonts)
    {
        view_ = new QChartView(parent);
        view_->setRenderHint(QPainter::Antialiasing);
        view_->setObjectName(QStringLiteral("chartView"));
    }

    ~QtChartDrawing() override { QObject::disconnect(plotArea_); }

    QWidget *view() const override { return view_; }
    QWidget *viewport() const override { return view_->viewport(); }
    QChart *chart() const override { return chart_; }
    void draw(const ChartPicture &picture, int width) override;
    void layOut() override;

private:
    QFont resolved(const QFont &f) const { return fonts_ ? fonts_(f) : f; }
    // The chart's themes name their fonts ("arial"); each goes through our table of face names,
    // so that the labels measure and draw in the family the printouts and windows use.
    void useOurFonts();
    void buildPies(const ChartPicture &p);
    void placePieCaptions();
    // Makes the value axis title smaller, when the plot is too short for it, so that it shows whole.
    void fitValueAxisTitle();

    FontResolver fonts_;
    QChartView *view_ = nullptr;
    QChart *chart_ = nullptr;
    QMetaObject::Connection plotArea_;
    std::vector<QGraphicsSimpleTextItem *> pieCaptions_;
};

void QtChartDrawing::useOurFonts()
{
    chart_->setTitleFont(resolved(chart_->titleFont()));
    chart_->legend()->setFont(resolved(chart_->legend()->font()));
    for (QAbstractAxis *a : chart_->axes()) {
        a->setLabelsFont(resolved(a->labelsFont()));
        a->setTitleFont(resolved(a->titleFont()));
    }
    for (QAbstractSeries *s : chart_->series())
        if (auto *pie = qobject_cast<QPieSeries *>(s))
            for (QPieSlice *slice : pie->slices())
                slice->setLabelFont(resolved(slice->labelFont()));
}

void QtChartDrawing::layOut()
{
    if (QGraphicsLayout *l = chart_->layout())
        l->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    fitValueAxisTitle();
}

void QtChartDrawing::fitValueAxisTitle()
{
    const double room = chart_->plotArea().height();
    if (room <= 0)
        return;
    for (QAbstractAxis *a : chart_->axes(Qt::Vertical)) {
        const QString t = a->titleText();
        if (t.isEmpty())
            continue;
        QFont f = a->titleFont();
        if (!a->property("fullTitleSize").isValid())
            a->setProperty("fullTitleSize", f.pointSizeF());
        double size = a->property("fullTitleSize").toDouble();
        f.setPointSizeF(size);
        while (size > 5 && QFontMetricsF(f).horizontalAdvance(t) > room - 4) {
            size -= 0.5;
            f.setPointSizeF(size);
        }
        if (f.pointSizeF() != a->titleFont().pointSizeF()) {
            a->setTitleFont(f);
            if (QGraphicsLayout *l = chart_->layout())
                l->activate();
        }
    }
}

void QtChartDrawing::draw(const ChartPicture &p, int width)
{
    // Every drawing is a chart of its own (the state lives in the control): axes and items of
    // an earlier drawing never linger.
    pieCaptions_.clear();
    QChart *old = chart_;
    chart_ = new QChart;
    chart_->setBackgroundRoundness(0);
    chart_->legend()->setAlignment(Qt::AlignRight);
    QFont tf = chart_->titleFont();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    chart_->setTitleFont(tf);
    const auto fonts = qScopeGuard([this] { useOurFonts(); });
    plotArea_ = QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this] {
        placePieCaptions();
        fitValueAxisTitle();
    });
    view_->setChart(chart_);
    delete old;

    chart_->setTitle(p.title);
    chart_->legend()->setVisible(p.legend);

    const int type = p.type;
    const int cols = static_cast<int>(p.series.size());
    const int rows = static_cast<int>(p.points.size());
    if (cols == 0 || rows == 0)
        return;
    if (isPie(type)) {
        buildPies(p);
        return;
    }

    const QStringList &categories = p.points;
    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(categories);
    // Point labels and the axis title are shown whole: a cut "202…" names no period.
    xAxis->setTruncateLabels(false);
    auto *yAxis = new QValueAxis;
    yAxis->setTitleText(p.valueAxisTitle);
    yAxis->setTruncateLabels(false);
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(xAxis, Qt::AlignBottom);
    chart_->addAxis(yAxis, Qt::AlignLeft);
    // Point labels are drawn whole: upright when they do not fit side by side under the plot
    // (about four fifths of the view's width).
    xAxis->setTruncateLabels(false);
    yAxis->setTruncateLabels(false);
    {
        const QFontMetrics fm(resolved(xAxis->labelsFont()));
        int widest = 0;
        for (const QString &c : categories)
            widest = std::max(widest, fm.horizontalAdvance(c));
        if (widest + 8 > width * 4 / 5 / std::max(1, rows))
            xAxis->setLabelsAngle(-90);
    }

    double lo = 0, hi = 0;
    for (const auto &s : p.series)
        for (const auto &v : s.values)
            if (v) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
    if (hi == lo)
        hi = lo + 1;
    yAxis->setRange(lo, hi);
    yAxis->applyNiceNumbers();

    auto attach = [&](QAbstractSeries *s) {
        chart_->addSeries(s);
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
    };

    const bool barsFirst = type == Bar2D || type == Bar3D || type == Combination3D
                           || !(isLine(type) || isArea(type) || isStep(type) || type == XY2D);
    QBarSeries *bars = nullptr;
    for (int c = 1; c <= cols; ++c) {
        const ChartPicture::Series &s = p.series[c - 1];
        const QColor colour = QColor::fromRgb(s.rgb);
        const bool asBar = barsFirst && (type != Combination3D || c == 1);
        if (asBar) {
            if (!bars)
                bars = new QBarSeries;
            auto *set = new QBarSet(s.name);
            set->setColor(colour);
            set->setBorderColor(colour.darker(130));
            for (int r = 1; r <= rows; ++r)
                set->append(s.values[r - 1].value_or(0));
            bars->append(set);
            continue;
        }
        auto *line = new QLineSeries;
        line->setName(s.name);
        QPen pen(colour);
        pen.setWidthF(2);
        line->setPen(pen);
        for (int r = 1; r <= rows; ++r) {
            const auto v = s.values[r - 1];
            if (!v)
                continue;
            const double x = r - 1;
            if (isStep(type)) {
                line->append(x - 0.5, *v);
                line->append(x + 0.5, *v);
            } else {
                line->append(x, *v);
            }
        }
        // Points are marked on every line: a series of one point draws no line at all.
        if (type == XY2D || !isStep(type) || line->count() == 1)
            line->setPointsVisible(true);
        if (isArea(type)) {
            auto *area = new QAreaSeries(line);
            // The area series takes its boundary line for its parent but does not own it: the
            // line goes under the area instead, the area first let go of it so that the two are
            // never each other's parent.
            area->setParent(nullptr);
            line->setParent(area);
            area->setName(s.name);
            QColor fill = colour;
            fill.setAlpha(150);
            area->setBrush(fill);
            area->setPen(pen);
            attach(area);
        } else {
            attach(line);
        }
    }
    if (bars)
        attach(bars);
}

void QtChartDrawing::buildPies(const ChartPicture &p)
{
    const int cols = static_cast<int>(p.series.size());
    const int rows = static_cast<int>(p.points.size());
    const double width = 1.0 / rows;
    for (int r = 1; r <= rows; ++r) {
        auto *pie = new QPieSeries;
        pie->setName(p.points[r - 1]);
        pie->setHorizontalPosition(width * (r - 0.5));
        pie->setVerticalPosition(0.55);
        pie->setPieSize(std::min(0.8, width * 1.3));
        for (int c = 1; c <= cols; ++c) {
            const ChartPicture::Series &s = p.series[c - 1];
            auto *slice = pie->append(s.name, std::max(0.0, s.values[r - 1].value_or(0)));
            slice->setColor(QColor::fromRgb(s.rgb));
            slice->setBorderColor(Qt::white);
        }
        chart_->addSeries(pie);
        // The legend lists the columns once: the markers of the first pie.
        if (r > 1)
            for (QLegendMarker *m : chart_->legend()->markers(pie))
                m->setVisible(false);
        auto *caption = new QGraphicsSimpleTextItem(p.points[r - 1], chart_);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        pieCaptions_.push_back(caption);
    }
    placePieCaptions();
}

void QtChartDrawing::placePieCaptions()
{
    if (pieCaptions_.empty())
        return;
    const QRectF plot = chart_->plotArea();
    const double width = plot.width() / static_cast<double>(pieCaptions_.size());
    for (size_t i = 0; i < pieCaptions_.size(); ++i) {
        QGraphicsSimpleTextItem *c = pieCaptions_[i];
        const QRectF b = c->boundingRect();
        c->setPos(plot.left() + width * (static_cast<double>(i) + 0.5) - b.width() / 2, plot.top());
    }
}

} // namespace
} // namespace chart

extern "C" chart::ChartDrawing *zevNewChartDrawing(QWidget *parent, chart::FontResolver fonts)
{
    return new chart::QtChartDrawing(parent, fonts);
}
