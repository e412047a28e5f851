/*
 * Shows the shared legend table as a grid of labels, one or two amount columns and a totals row,
 * with swatches in the colours of the chart's series. Each activation rebuilds the grid from
 * scratch, so figures that changed while another window was active appear on return. The swatches
 * are all painted on one reused image. The column widths are fitted last, because they are
 * measured from the texts already in the cells.
 */
#include "graphs/rukgpod.h"

#include "graphs/layout.h"
#include "graphs/modruk.h"
#include "graphs/rukgrafi.h"

#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/format.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>

namespace graphs {
namespace {

const QString kAmount = QStringLiteral("###,###,##0.00");
constexpr QRgb kGrey = qRgb(192, 192, 192);

QString amount(vb::Currency c) { return vb::Format(vb::Variant(c), kAmount); }

} // namespace

RukGpod::RukGpod(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RukGpod"));
    setWindowTitle(QStringLiteral("LEGENDA"));
    setFixedSize(grid::toPixelsTruncated(9210), grid::toPixelsTruncated(5520));
    Gridpod = new grid::FlexGrid(this);
    Gridpod->setObjectName(QStringLiteral("Gridpod"));
    grid::place(Gridpod, 120, 120, 9012, 5172, kRounding);
    PictureMIX = new QLabel(this);
    PictureMIX->setObjectName(QStringLiteral("PictureMIX"));
    PictureMIX->resize(grid::toPixelsTruncated(1332), grid::toPixelsTruncated(375));
    PictureMIX->setVisible(false);
    // The image takes its size from the label, so the label has to be resized first.
    mix_ = QImage(PictureMIX->size(), QImage::Format_RGB32);
    mix_.fill(kGrey);

    // Load: the legend is on show; top at 12 % and left at 2 % of the screen.
    legendShown() = true;
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Multiplied before dividing, since 2 / 100 in whole numbers is 0. An available area of
        // 1920 by 1080 gives offsets of 38 and 129 pixels.
        move(r.left() + r.width() * 2 / 100, r.top() + r.height() * 12 / 100);
    }
}

// Covers a window destroyed without having been closed.
RukGpod::~RukGpod() { legendShown() = false; }

bool RukGpod::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FillDataTable();
    return QWidget::event(e);
}

void RukGpod::closeEvent(QCloseEvent *e)
{
    // Closing a widget need not destroy it, so the flag cannot wait for the destructor.
    legendShown() = false;
    QWidget::closeEvent(e);
}

QRgb RukGpod::seriesColour(int series) const
{
    // The chart is looked up on each call, because the graphs window may have been closed while
    // the legend stayed open. The chart module's own series colours then stand in.
    auto *graphsWindow = dynamic_cast<RUKGRAFI *>(shell::WindowRegistry::instance().openWindow(QStringLiteral("RUKGRAFI")));
    if (!graphsWindow)
        return chart::seriesColour(series);
    if (series > graphsWindow->GRAPH1->columnCount())
        return kGrey;
    return graphsWindow->GRAPH1->seriesRgb(series);
}

void RukGpod::PaintSwatchRGB(int red, int green, int blue)
{
    QPainter p(&mix_);
    p.setPen(Qt::black);
    p.setBrush(QColor(red, green, blue));
    // The outline of a one-pixel pen reaches one pixel past the given width and height, hence the
    // - 1 that keeps the right and bottom edges inside the image.
    p.drawRect(0, 0, mix_.width() - 1, mix_.height() - 1);
}

void RukGpod::FillDataTable()
{
    const LegendTable &L = legend();
    const QFontMetrics fm(font());
    // Widths below are counted in letters H of the window's font and turned into twips.
    const int W = grid::toTwips(fm.horizontalAdvance(QLatin1Char('H')));
    const int H = grid::toTwips(fm.height());
    // Any column count other than 2 is shown as one amount column.
    const int columns = L.legendColumnCount == 2 ? 2 : 1;
    grid::FlexGrid *g = Gridpod;
    g->setRedraw(false);
    g->Clear(); // nothing of an earlier, longer or wider table stays behind
    g->setCols(columns + 2);
    // One heading row and one totals row besides the data: 5 legend rows make 7 grid rows, with
    // the totals in row 6.
    g->setRows(L.legendRowCount + 2);
    g->setFixedCols(2);
    g->setFixedRows(1);
    g->setColWidth(0, 3 * W);
    g->setColWidth(1, 40 * W);
    g->setColWidth(2, 15 * W);

    g->setCellPicture(0, 1, QPixmap());
    g->setTextMatrix(0, 1, L.legendTitles[1]);
    g->setCellPicture(0, 2, QPixmap());
    g->setTextMatrix(0, 2, L.legendTitles[2]);
    g->setColAlignment(2, grid::flexAlignLeftCenter);
    g->setRowHeight(0, H * 3 / 2);
    if (columns == 2) {
        // With two amount columns a colour belongs to a column, not to a row, so the swatch column
        // shrinks to almost nothing and the swatches stand beside the totals.
        g->setColWidth(0, 1);
        g->setColWidth(3, 15 * W);
        g->setCellPicture(0, 3, QPixmap());
        g->setTextMatrix(0, 3, L.legendTitles[3]);
        g->setColAlignment(3, grid::flexAlignLeftCenter);
    }

    mix_.fill(kGrey);
    auto swatchOf = [this](int series) {
        const QRgb c = seriesColour(series);
        mix_.fill(kGrey);
        PaintSwatchRGB(qRed(c), qGreen(c), qBlue(c));
        return QPixmap::fromImage(mix_);
    };
    vb::Currency total1, total2;
    for (int r = 1; r <= L.legendRowCount; ++r) {
        g->setRowHeight(r, H * 11 / 10);
        if (columns == 1) {
            // Rows past the tenth keep the tenth series' swatch: the chart gathers them there.
            if (r <= 10)
                swatchOf(r);
            g->setTextMatrix(r, 0, QString());
            g->setCellPicture(r, 0, QPixmap::fromImage(mix_));
        }
        // The row count and the three lists are separate fields, so each list is checked on its
        // own: a row past the end of one shows an empty label or a default amount.
        g->setTextMatrix(r, 1, r < static_cast<int>(L.legendLabels.size()) ? L.legendLabels[size_t(r)] : QString());
        const vb::Currency a = r < static_cast<int>(L.legendAmounts.size()) ? L.legendAmounts[size_t(r)] : vb::Currency{};
        g->setTextMatrix(r, 2, amount(a));
        total1 += a;
        if (columns == 2) {
            const vb::Currency b =
                r < static_cast<int>(L.legendAmounts2.size()) ? L.legendAmounts2[size_t(r)] : vb::Currency{};
            g->setTextMatrix(r, 3, amount(b));
            total2 += b;
        }
    }
    const int t = L.legendRowCount + 1;
    g->setRowHeight(t, H * 11 / 10);
    g->setTextMatrix(t, 1, QStringLiteral(" SKUPAJ"));
    // The totals stand right of their swatches, so that the picture leaves them readable; the
    // swatches there are square, so that a total and its swatch fit the column beside the labels.
    const auto totalSwatch = [&](int series) {
        // Kept at 1 or more, because scaling to 0 would give a null pixmap. A font 16 pixels high
        // gives a side of 14.
        const int side = std::max(1, fm.height() - 2);
        return swatchOf(series).scaled(side, side);
    };
    g->setTextMatrix(t, 2, amount(total1));
    g->setCellPicture(t, 2, totalSwatch(1));
    g->setCellAlignment(t, 2, grid::flexAlignRightCenter);
    if (columns == 2) {
        g->setTextMatrix(t, 3, amount(total2));
        g->setCellPicture(t, 3, totalSwatch(2));
        g->setCellAlignment(t, 3, grid::flexAlignRightCenter);
    }
    // Has to follow the totals, which are often the widest figures and count in the measuring.
    fitAmountColumns(columns, W);
    g->setRedraw(true);
}

void RukGpod::fitAmountColumns(int columns, int W)
{
    // The amount columns as wide as their widest figure, swatch and margins included; the label
    // column gives up what they need, so that a second amount column is never cut at the grid's
    // right edge (the vertical scroll bar included).
    grid::FlexGrid *g = Gridpod;
    const QFontMetrics fm(g->font());
    const int swatch = grid::toTwips(fm.height());
    // Indexed by grid column, so entries 0 and 1 are placeholders. An amount column never gets
    // narrower than 15 W.
    std::array<int, 4> need{0, 0, 15 * W, 15 * W};
    for (int c = 2; c < columns + 2; ++c)
        for (int r = 0; r < g->Rows(); ++r)
            need[size_t(c)] = std::max(need[size_t(c)], grid::toTwips(fm.horizontalAdvance(g->TextMatrix(r, c))) + swatch + 2 * W);
    // The scroll bar's width is set aside whether or not the bar is showing.
    const int bar = grid::toTwips(g->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) + 2 * W;
    int amounts = 0;
    for (int c = 2; c < columns + 2; ++c) {
        g->setColWidth(c, need[size_t(c)]);
        amounts += need[size_t(c)];
    }
    const int room = grid::toTwips(g->width()) - bar - g->ColWidth(0) - amounts;
    // With W at 100 twips, a room of 5200 gives 4000, one of 2500 stays, and one of 600 gives
    // 1000, so the labels keep at least ten letters' width.
    g->setColWidth(1, std::clamp(room, 10 * W, 40 * W));
}

} // namespace graphs
