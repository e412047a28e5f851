/*
 * Shows the chart model on screen, with the drawing above a footnote label. A change only marks
 * the view as pending and queues a redraw; refresh() then copies the whole state into a
 * ChartPicture, hands it to the drawing and has it laid out. Taking a picture or copying to the
 * clipboard first carries out a pending redraw, so neither shows old state. Mouse clicks are
 * picked up by an event filter on the drawing's viewport.
 */
#include "platform/chart/chartview.h"

#include "platform/chart/chartdrawing.h"
#include "platform/fonts/facenames.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace chart {

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    drawing_.reset(zevNewChartDrawing(this, &fonts::resolved));
    drawing_->viewport()->installEventFilter(this);
    lay->addWidget(drawing_->view(), 1);
    footnote_ = new QLabel(this);
    footnote_->setObjectName(QStringLiteral("footnote"));
    footnote_->setAlignment(Qt::AlignCenter);
    footnote_->setContentsMargins(4, 2, 4, 6);
    footnote_->setVisible(false);
    lay->addWidget(footnote_);
    // Comes last because it uses both the drawing and the footnote label.
    rebuild();
}

ChartView::~ChartView() = default;

QChart *ChartView::qchart() const { return drawing_->chart(); }

void ChartView::changed()
{
    // Many changes in a row share one redraw: filling 10 columns by 20 rows calls this 200 times
    // but draws once.
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() may have drawn the state already, and then the queued call has
        // nothing to do.
        if (pending_)
            refresh();
    });
}

void ChartView::refresh()
{
    pending_ = false;
    rebuild();
    drawing_->layOut();
}

bool ChartView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == drawing_->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && onClick) {
            onClick();
        } else if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
            onDoubleClick();
            // Stops the double click here; a release is passed on to the viewport.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartView::rebuild()
{
    ChartPicture p;
    p.type = chartType();
    p.title = textVisible(TextBox::Title) ? text(TextBox::Title) : QString();
    p.legend = legendVisible();
    p.valueAxisTitle = valueAxisTitle();
    const int cols = columnCount();
    const int rows = rowCount();
    if (cols > 0 && rows > 0) {
        for (int r = 1; r <= rows; ++r)
            p.points << pointLabel(r);
        for (int c = 1; c <= cols; ++c) {
            ChartPicture::Series s{seriesName(c), seriesRgb(c), {}};
            // The class name is needed because QWidget has a member called data as well, which
            // would make the plain name ambiguous.
            for (int r = 1; r <= rows; ++r)
                s.values.push_back(ChartModel::data(c, r));
            p.series.push_back(std::move(s));
        }
    }
    footnote_->setText(text(TextBox::Footnote));
    footnote_->setVisible(textVisible(TextBox::Footnote) && !text(TextBox::Footnote).isEmpty());
    drawing_->draw(p, width());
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
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace chart
