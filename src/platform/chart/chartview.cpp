#include "platform/chart/chartview.h"

#include "platform/fonts/facenames.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace chart {
namespace {

bool isPie(int type) { return type == Pie2D; }
bool isLine(int type) { return type == Line2D || type == Line3D; }
bool isArea(int type) { return type == Area2D || type == Area3D; }
bool isStep(int type) { return type == Step2D || type == Step3D; }

// The chart's themes name their fonts ("arial"); each goes through our table of face names,
// so that the labels measure and draw in the family the printouts and windows use.
void useOurFonts(QChart *chart)
{
    chart->setTitleFont(fonts::resolved(chart->titleFont()));
    chart->legend()->setFont(fonts::resolved(chart->legend()->font()));
    for (QAbstractAxis *a : chart->axes()) {
        a->setLabelsFont(fonts::resolved(a->labelsFont()));
        a->setTitleFont(fonts::resolved(a->titleFont()));
    }
    for (QAbstractSeries *s : chart->series())
        if (auto *pie = qobject_cast<QPieSeries *>(s))
            for (QPieSlice *slice : pie->slices())
                slice->setLabelFont(fonts::resolved(slice->labelFont()));
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    view_ = new QChartView(this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setObjectName(QStringLiteral("chartView"));
    view_->viewport()->installEventFilter(this);
    lay->addWidget(view_, 1);
    footnote_ = new QLabel(this);
    footnote_->setObjectName(QStringLiteral("footnote"));
    footnote_->setAlignment(Qt::AlignCenter);
    footnote_->setContentsMargins(4, 2, 4, 6);
    footnote_->setVisible(false);
    lay->addWidget(footnote_);
    rebuild();
}

ChartView::~ChartView() = default;

void ChartView::changed()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_)
            refresh();
    });
}

void ChartView::refresh()
{
    pending_ = false;
    rebuild();
    // Lay the new axes and legend out now, so that a picture taken at once shows them.
    if (QGraphicsLayout *l = chart_->layout())
        l->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    fitValueAxisTitle();
}

void ChartView::fitValueAxisTitle()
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

bool ChartView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && onClick) {
            onClick();
        } else if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
            onDoubleClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartView::rebuild()
{
    // Every drawing is a chart of its own (the state lives in the model): axes and items of an
    // earlier drawing never linger.
    pieCaptions_.clear();
    QChart *old = chart_;
    chart_ = new QChart;
    chart_->setBackgroundRoundness(0);
    chart_->legend()->setAlignment(Qt::AlignRight);
    QFont tf = chart_->titleFont();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    chart_->setTitleFont(tf);
    const auto fonts = qScopeGuard([this] { useOurFonts(chart_); });
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        placePieCaptions();
        fitValueAxisTitle();
    });
    view_->setChart(chart_);
    delete old;

    chart_->setTitle(textVisible(TextBox::Title) ? text(TextBox::Title) : QString());
    footnote_->setText(text(TextBox::Footnote));
    footnote_->setVisible(textVisible(TextBox::Footnote) && !text(TextBox::Footnote).isEmpty());
    chart_->legend()->setVisible(legendVisible());

    const int type = chartType();
    const int cols = columnCount();
    const int rows = rowCount();
    if (cols == 0 || rows == 0)
        return;
    if (isPie(type)) {
        buildPies();
        return;
    }

    QStringList categories;
    for (int r = 1; r <= rows; ++r)
        categories << pointLabel(r);
    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(categories);
    // Point labels and the axis title are shown whole: a cut "202…" names no period.
    xAxis->setTruncateLabels(false);
    auto *yAxis = new QValueAxis;
    yAxis->setTitleText(valueAxisTitle());
    yAxis->setTruncateLabels(false);
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(xAxis, Qt::AlignBottom);
    chart_->addAxis(yAxis, Qt::AlignLeft);
    // Point labels are drawn whole: upright when they do not fit side by side under the plot
    // (about four fifths of the view's width).
    xAxis->setTruncateLabels(false);
    yAxis->setTruncateLabels(false);
    {
        const QFontMetrics fm(fonts::resolved(xAxis->labelsFont()));
        int widest = 0;
        for (const QString &c : categories)
            widest = std::max(widest, fm.horizontalAdvance(c));
        if (widest + 8 > width() * 4 / 5 / std::max(1, rows))
            xAxis->setLabelsAngle(-90);
    }

    double lo = 0, hi = 0;
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r)
            if (const auto v = ChartModel::data(c, r)) {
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
        const QColor colour = QColor::fromRgb(seriesRgb(c));
        const bool asBar = barsFirst && (type != Combination3D || c == 1);
        if (asBar) {
            if (!bars)
                bars = new QBarSeries;
            auto *set = new QBarSet(seriesName(c));
            set->setColor(colour);
            set->setBorderColor(colour.darker(130));
            for (int r = 1; r <= rows; ++r)
                set->append(ChartModel::data(c, r).value_or(0));
            bars->append(set);
            continue;
        }
        auto *line = new QLineSeries;
        line->setName(seriesName(c));
        QPen pen(colour);
        pen.setWidthF(2);
        line->setPen(pen);
        for (int r = 1; r <= rows; ++r) {
            const auto v = ChartModel::data(c, r);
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
            line->setParent(area); // the area series does not own its boundary line
            area->setName(seriesName(c));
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

void ChartView::buildPies()
{
    const int cols = columnCount();
    const int rows = rowCount();
    const double width = 1.0 / rows;
    for (int r = 1; r <= rows; ++r) {
        auto *pie = new QPieSeries;
        pie->setName(pointLabel(r));
        pie->setHorizontalPosition(width * (r - 0.5));
        pie->setVerticalPosition(0.55);
        pie->setPieSize(std::min(0.8, width * 1.3));
        for (int c = 1; c <= cols; ++c) {
            auto *slice = pie->append(seriesName(c), std::max(0.0, ChartModel::data(c, r).value_or(0)));
            slice->setColor(QColor::fromRgb(seriesRgb(c)));
            slice->setBorderColor(Qt::white);
        }
        chart_->addSeries(pie);
        // The legend lists the columns once: the markers of the first pie.
        if (r > 1)
            for (QLegendMarker *m : chart_->legend()->markers(pie))
                m->setVisible(false);
        auto *caption = new QGraphicsSimpleTextItem(pointLabel(r), chart_);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        pieCaptions_.push_back(caption);
    }
    placePieCaptions();
}

void ChartView::placePieCaptions()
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

QImage ChartView::picture()
{
    if (pending_)
        refresh();
    return grab().toImage();
}

void ChartView::copyToClipboard()
{
    auto *mime = new QMimeData;
    mime->setImageData(picture());
    mime->setText(dataAsText());
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace chart
