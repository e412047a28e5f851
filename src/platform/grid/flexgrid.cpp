/*
 * Draws a scrollable grid of text cells with fixed heading rows and columns, and handles its
 * selection by mouse and keyboard. Cells hold their text and an index into a shared table of
 * formats; sizes are kept in twips and turned by layout into running pixel offsets, which
 * painting, hit testing and scrolling all use. Setters end in changed or geometryChanged, which
 * repaint at once or, while redraw is off, only note the need until setRedraw(true). The first
 * scrolled row and column mirror the scroll bars, whose values count from the end of the fixed
 * part. User input goes through userSelect, which emits SelChange when it moves the selection; the
 * programmatic setters do not emit it.
 */
#include "platform/grid/flexgrid.h"

#include "platform/ui/figurefit.h"

#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace grid {

namespace {

const QString kSource = QStringLiteral("MSFlexGrid");

[[noreturn]] void badCell(int row, int col)
{
    // Error 381 carries the row and column in its text. Callers that check only one axis pass 0
    // for the other, so a bad column is reported as cell 0, col.
    throw vb::Error(381, kSource, QStringLiteral("Celica %1, %2 ne obstaja v mreži.").arg(row).arg(col));
}

} // namespace

FlexGrid::FlexGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Entry 0 of the format table is the blank format, and the index must know it too; otherwise a
    // cell set back to blank would add a second blank entry.
    formats_.push_back(Format{});
    formatIndex_.insert(Format{}, 0);
    // Cells, column widths, alignments and row heights are parallel arrays. Their lengths must
    // follow the number of rows and columns, because the drawing code indexes them without a
    // check.
    cells_.assign(2, std::vector<Cell>(static_cast<size_t>(cols_)));
    colWidths_.assign(static_cast<size_t>(cols_), -1);
    colAlign_.assign(static_cast<size_t>(cols_), flexAlignGeneral);
    rowHeights_.assign(2, -1);
    defaultRowHeightPx_ = fontMetrics().height() + 4;
    defaultColWidthPx_ = 64;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // The viewport fills its own background, which lets paintEvent fill only fixed and selected
    // cells and leave the others in the Base colour.
    viewport()->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // The bar counts scrolled rows only: with 1 fixed row, value 4 makes row 5 the first one
        // under the headings. The cap keeps the result at the last row, or at fixedRows_ when no
        // scrolled row exists.
        topRow_ = std::min(fixedRows_ + v, std::max(fixedRows_, Rows() - 1));
        viewport()->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        leftCol_ = std::min(fixedCols_ + v, std::max(fixedCols_, cols_ - 1));
        viewport()->update();
    });
}

// ---- shape ------------------------------------------------------------------------------------

void FlexGrid::setRows(int rows)
{
    // The count is tested before anything is touched, so a refused call leaves the grid as it was.
    // Shrinking drops the texts of the removed rows; growing again brings blank ones.
    if (rows < 0)
        throw vb::Error(30009, kSource, QStringLiteral("Neveljavno število vrstic: %1").arg(rows));
    // New rows are made in place, without a blank row to copy from.
    if (static_cast<size_t>(rows) <= cells_.size())
        cells_.resize(static_cast<size_t>(rows));
    else
        while (cells_.size() < static_cast<size_t>(rows))
            cells_.emplace_back(static_cast<size_t>(cols_));
    // -1 marks a row that follows the default height, so new rows need no height of their own.
    rowHeights_.resize(static_cast<size_t>(rows), -1);
    // The fixed part may not exceed the rows left, since fixedHeightPx uses fixedRows_ as an index
    // into the offsets. It is cut before clampCurrent, which takes its lower bound from it.
    if (fixedRows_ > rows)
        fixedRows_ = rows;
    clampCurrent();
    geometryChanged(RowAxis);
}

void FlexGrid::setCols(int cols)
{
    if (cols < 0)
        throw vb::Error(30010, kSource, QStringLiteral("Neveljavno število stolpcev: %1").arg(cols));
    cols_ = cols;
    // Each row owns its vector of cells and must be resized too, or the column test in cell()
    // would let an index past a row's end.
    for (auto &r : cells_)
        r.resize(static_cast<size_t>(cols));
    colWidths_.resize(static_cast<size_t>(cols), -1);
    colAlign_.resize(static_cast<size_t>(cols), flexAlignGeneral);
    if (fixedCols_ > cols)
        fixedCols_ = cols;
    clampCurrent();
    geometryChanged(ColAxis);
}

void FlexGrid::setFixedRows(int n)
{
    // n may equal the number of rows. The grid then has headings only, and the mouse and key
    // handlers leave the selection alone.
    if (n < 0 || n > Rows())
        throw vb::Error(30011, kSource, QStringLiteral("Neveljavno število stalnih vrstic: %1").arg(n));
    fixedRows_ = n;
    clampCurrent();
    geometryChanged();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols_)
        throw vb::Error(30012, kSource, QStringLiteral("Neveljavno število stalnih stolpcev: %1").arg(n));
    fixedCols_ = n;
    clampCurrent();
    geometryChanged();
}

void FlexGrid::clampCurrent()
{
    // The lower bound is itself held to the last row, as std::clamp needs low <= high. With 5 rows
    // and 1 fixed, row 7 becomes 4 and row 0 becomes 1; with all 5 fixed both bounds are 4. An
    // empty grid gives 0, which is then no valid cell index.
    auto clampRow = [&](int r) { return Rows() == 0 ? 0 : std::clamp(r, std::min(fixedRows_, Rows() - 1), Rows() - 1); };
    auto clampCol = [&](int c) { return cols_ == 0 ? 0 : std::clamp(c, std::min(fixedCols_, cols_ - 1), cols_ - 1); };
    row_ = clampRow(row_);
    rowSel_ = clampRow(rowSel_);
    col_ = clampCol(col_);
    colSel_ = clampCol(colSel_);
    topRow_ = clampRow(std::max(topRow_, fixedRows_));
    leftCol_ = clampCol(std::max(leftCol_, fixedCols_));
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= cols_)
        badCell(0, col);
    const int w = colWidths_[static_cast<size_t>(col)];
    // The default is kept in pixels and converted for the caller, so widths given out are in twips
    // whether or not the column has its own.
    return w >= 0 ? w : toTwips(defaultColWidthPx_);
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= cols_)
        badCell(0, col);
    // Any negative width returns the column to the default. Zero is kept as a width of its own and
    // does not mean default.
    colWidths_[static_cast<size_t>(col)] = twips < 0 ? -1 : twips;
    geometryChanged(ColAxis);
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        badCell(row, 0);
    const int h = rowHeights_[static_cast<size_t>(row)];
    return h >= 0 ? h : toTwips(defaultRowHeightPx_);
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        badCell(row, 0);
    rowHeights_[static_cast<size_t>(row)] = twips < 0 ? -1 : twips;
    geometryChanged(RowAxis);
}

int FlexGrid::ColAlignment(int col) const
{
    if (col < 0 || col >= cols_)
        badCell(0, col);
    return colAlign_[static_cast<size_t>(col)];
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= cols_)
        badCell(0, col);
    colAlign_[static_cast<size_t>(col)] = alignment;
    changed();
}

// ---- cells ------------------------------------------------------------------------------------

const FlexGrid::Cell *FlexGrid::cell(int row, int col) const
{
    // The lenient lookup gives null for a cell outside the grid and leaves the reaction to the
    // caller, while cellFor throws. The pointers of both point into cells_ and are void once rows
    // or columns are resized.
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_)
        return nullptr;
    return &cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

FlexGrid::Cell *FlexGrid::cellFor(int row, int col)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_)
        badCell(row, col);
    return &cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const Cell *c = cell(row, col);
    if (!c)
        badCell(row, col);
    return c->text;
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    cellFor(row, col)->text = text;
    changed();
}

void FlexGrid::Clear()
{
    for (auto &r : cells_)
        for (Cell &c : r)
            c = Cell{};
    // All cells are reset before the table is cut to its blank entry, as an old index would point
    // past its end. lastFormat_, the index and the pictures must go along with it, since they
    // refer to the removed entries. Grid size, widths, heights and column alignments stay.
    formats_.resize(1);
    lastFormat_ = 0;
    formatIndex_.clear();
    formatIndex_.insert(Format{}, 0);
    pictures_.clear();
    changed();
}

const FlexGrid::Format &FlexGrid::formatOf(int row, int col) const
{
    const Cell *c = cell(row, col);
    if (!c)
        badCell(row, col);
    // The reference points into formats_, which setFormat may enlarge and so move. The cell
    // setters therefore take a copy, change one property of it and hand it back.
    return formats_[c->format];
}

void FlexGrid::setFormat(int row, int col, const Format &f)
{
    Cell *c = cellFor(row, col);
    // Cells mostly get their formats in runs of one format (a line in one colour): the last
    // format given is tried before the table.
    if (!(formats_[lastFormat_] == f)) {
        // Equal formats share one entry: colouring 1000 cells alike adds one format, not 1000.
        // Changing a cell never edits an entry, because other cells may use it. Entries no cell
        // uses any more stay until Clear.
        auto it = formatIndex_.constFind(f);
        if (it == formatIndex_.constEnd()) {
            formats_.push_back(f);
            it = formatIndex_.insert(f, static_cast<uint32_t>(formats_.size() - 1));
        }
        lastFormat_ = it.value();
    }
    c->format = lastFormat_;
    changed();
}

QColor FlexGrid::cellForeColor(int row, int col) const
{
    const Format &f = formatOf(row, col);
    return f.hasFore ? QColor::fromRgb(f.fore) : palette().color(QPalette::Text);
}

void FlexGrid::setCellForeColor(int row, int col, const QColor &color)
{
    Format f = formatOf(row, col);
    f.hasFore = color.isValid();
    // An invalid colour takes the cell's own colour away. The number is set to 0 with it, so that
    // no leftover value makes two formats without a colour differ.
    f.fore = color.isValid() ? color.rgb() : 0;
    setFormat(row, col, f);
}

bool FlexGrid::cellFontBold(int row, int col) const
{
    return formatOf(row, col).bold;
}

void FlexGrid::setCellFontBold(int row, int col, bool bold)
{
    Format f = formatOf(row, col);
    f.bold = bold;
    setFormat(row, col, f);
}

int FlexGrid::cellAlignment(int row, int col) const
{
    const Format &f = formatOf(row, col);
    // A negative cell alignment means none of its own, so the column's applies and later changes
    // of the column still show. formatOf has already checked the indexes by then.
    return f.alignment >= 0 ? f.alignment : colAlign_[static_cast<size_t>(col)];
}

void FlexGrid::setCellAlignment(int row, int col, int alignment)
{
    Format f = formatOf(row, col);
    f.alignment = alignment;
    setFormat(row, col, f);
}

QPixmap FlexGrid::cellPicture(int row, int col) const
{
    const Format &f = formatOf(row, col);
    return f.picture >= 0 ? pictures_[static_cast<size_t>(f.picture)] : QPixmap();
}

void FlexGrid::setCellPicture(int row, int col, const QPixmap &picture)
{
    Format f = formatOf(row, col);
    if (picture.isNull()) {
        f.picture = -1;
    } else {
        // Copies of one pixmap share their cache key, so a picture set in many cells is stored
        // once. Pictures are only appended until Clear, which keeps the positions held by the
        // formats valid.
        auto it = std::find_if(pictures_.begin(), pictures_.end(),
                               [&](const QPixmap &p) { return p.cacheKey() == picture.cacheKey(); });
        if (it == pictures_.end()) {
            pictures_.push_back(picture);
            it = pictures_.end() - 1;
        }
        f.picture = static_cast<int>(it - pictures_.begin());
    }
    setFormat(row, col, f);
}

// ---- current cell and scrolling ---------------------------------------------------------------

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= Rows())
        badCell(row, col_);
    row_ = row;
    // Moving the current row also collapses the selection onto it. To select a range, set Row
    // first and RowSel after; the other order loses the range.
    rowSel_ = row;
    changed();
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols_)
        badCell(row_, col);
    col_ = col;
    colSel_ = col;
    changed();
}

void FlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= Rows())
        badCell(row, col_);
    rowSel_ = row;
    changed();
}

void FlexGrid::setColSel(int col)
{
    if (col < 0 || col >= cols_)
        badCell(row_, col);
    colSel_ = col;
    changed();
}

void FlexGrid::setTopRow(int row)
{
    if (row < 0 || row >= Rows())
        badCell(row, col_);
    // Scroll ranges may be out of date when rows were added with redraw off, and setValue would
    // cut the value to the old range. They are therefore renewed first.
    layout();
    updateScrollBars();
    verticalScrollBar()->setValue(std::max(0, row - fixedRows_));
    // The bar signals only a changed value, so topRow_ is also set here. With 1 fixed row and a
    // bar maximum of 6, asking for row 10 gives row 7; asking for a fixed row gives the first
    // scrolled one.
    topRow_ = std::max(fixedRows_, std::min(row, fixedRows_ + verticalScrollBar()->maximum()));
    changed();
}

void FlexGrid::setLeftCol(int col)
{
    if (col < 0 || col >= cols_)
        badCell(row_, col);
    layout();
    updateScrollBars();
    horizontalScrollBar()->setValue(std::max(0, col - fixedCols_));
    leftCol_ = std::max(fixedCols_, std::min(col, fixedCols_ + horizontalScrollBar()->maximum()));
    changed();
}

void FlexGrid::setRedraw(bool redraw)
{
    redraw_ = redraw;
    // dirty_ stands for any change held back, whether text or size, so the scroll bars are renewed
    // as well as the picture. Calls do not nest: one setRedraw(true) ends the pause however often
    // it was turned off.
    if (redraw && dirty_) {
        dirty_ = false;
        updateScrollBars();
        viewport()->update();
    }
}

void FlexGrid::changed()
{
    if (!redraw_) {
        dirty_ = true;
        return;
    }
    viewport()->update();
}

void FlexGrid::geometryChanged(int axes)
{
    // The axis is marked even while redraw is off, so the next call of layout sees the new sizes
    // and hit tests stay right during a fill.
    layoutDirty_ |= axes;
    if (!redraw_) {
        dirty_ = true;
        return;
    }
    updateScrollBars();
    viewport()->update();
}

// ---- layout -----------------------------------------------------------------------------------

int FlexGrid::colWidthPx(int col) const
{
    const int w = colWidths_[static_cast<size_t>(col)];
    return w >= 0 ? toPixels(w) : defaultColWidthPx_;
}

int FlexGrid::rowHeightPx(int row) const
{
    const int h = rowHeights_[static_cast<size_t>(row)];
    // A row with a positive height gets at least one pixel, so that a few twips do not round down
    // to nothing and hide it.
    return h >= 0 ? std::max(h > 0 ? 1 : 0, toPixels(h)) : defaultRowHeightPx_;
}

void FlexGrid::layout() const
{
    // A fill adds rows under columns set once: only the axis that changed is laid out again.
    if (layoutDirty_ & RowAxis) {
        // The offsets hold one entry more than there are rows, the last being the total height:
        // heights 20, 20, 0 and 30 give 0, 20, 40, 40, 70. Thus row + 1 is a valid index for the
        // bottom of the last row, and fixedRows_ is one even when all rows are fixed.
        rowTop_.resize(static_cast<size_t>(Rows()) + 1);
        int y = 0;
        for (int r = 0; r < Rows(); ++r) {
            rowTop_[static_cast<size_t>(r)] = y;
            y += rowHeightPx(r);
        }
        rowTop_[static_cast<size_t>(Rows())] = y;
    }
    if (layoutDirty_ & ColAxis) {
        colLeft_.resize(static_cast<size_t>(cols_) + 1);
        int x = 0;
        for (int c = 0; c < cols_; ++c) {
            colLeft_[static_cast<size_t>(c)] = x;
            x += colWidthPx(c);
        }
        colLeft_[static_cast<size_t>(cols_)] = x;
    }
    // Clearing the marks makes repeated calls cheap, which is why each reader of the offsets can
    // call layout first instead of relying on its callers.
    layoutDirty_ = 0;
}

int FlexGrid::fixedHeightPx() const
{
    layout();
    return rowTop_[static_cast<size_t>(fixedRows_)];
}

int FlexGrid::fixedWidthPx() const
{
    layout();
    return colLeft_[static_cast<size_t>(fixedCols_)];
}

void FlexGrid::updateScrollBars()
{
    layout();
    const int availH = viewport()->height() - fixedHeightPx();
    const int availW = viewport()->width() - fixedWidthPx();
    // The last first row (column) that still fills the view.
    int maxTop = Rows() - 1;
    {
        int h = 0;
        // Heights are added from the last row upwards until the view is full. With 12 rows of 20
        // pixels, 1 fixed and 100 pixels free, rows 11 to 7 fit, so maxTop is 7 and the bar runs
        // from 0 to 6. If not even the last row fits, maxTop stays at it.
        for (int r = Rows() - 1; r >= fixedRows_; --r) {
            h += rowHeightPx(r);
            if (h > availH)
                break;
            maxTop = r;
        }
    }
    int maxLeft = cols_ - 1;
    {
        int w = 0;
        for (int c = cols_ - 1; c >= fixedCols_; --c) {
            w += colWidthPx(c);
            if (w > availW)
                break;
            maxLeft = c;
        }
    }
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    // setRange and setValue would run the handlers set in the constructor, which write topRow_ and
    // leftCol_ in the middle of this calculation. With the signals blocked, both are set once
    // below and then passed to the bars.
    const QSignalBlocker bv(v), bh(h);
    v->setRange(0, std::max(0, maxTop - fixedRows_));
    v->setPageStep(std::max(1, availH / std::max(1, defaultRowHeightPx_)));
    h->setRange(0, std::max(0, maxLeft - fixedCols_));
    h->setPageStep(std::max(1, (cols_ - fixedCols_) / 4));
    // The first row is pulled back when the range shrank, for instance after rows were removed or
    // the view grew, so that no empty space is left under the last row.
    topRow_ = std::max(fixedRows_, std::min(topRow_, fixedRows_ + v->maximum()));
    leftCol_ = std::max(fixedCols_, std::min(leftCol_, fixedCols_ + h->maximum()));
    v->setValue(topRow_ - fixedRows_);
    h->setValue(leftCol_ - fixedCols_);
}

int FlexGrid::rowAt(int y) const
{
    layout();
    if (y < 0)
        return -1;
    const int fh = fixedHeightPx();
    int top;
    // A point in the fixed part is already an offset in the grid; below it, the hidden rows are
    // added. With rows of 20 pixels, 1 fixed and topRow_ 5, y 30 gives 100 + 10 = 110, which is
    // row 5.
    if (y < fh) {
        top = y;
    } else {
        if (topRow_ >= Rows())
            return -1;
        top = rowTop_[static_cast<size_t>(topRow_)] + (y - fh);
    }
    // The row is the one before the first offset greater than the point. With offsets 0, 20, 40,
    // 40, 70, a point at 40 gives row 3, so the row 2 of no height is never hit. A point past the
    // total finds the end and returns -1.
    const auto it = std::upper_bound(rowTop_.begin(), rowTop_.end(), top);
    const int r = static_cast<int>(it - rowTop_.begin()) - 1;
    return r >= 0 && r < Rows() ? r : -1;
}

int FlexGrid::colAt(int x) const
{
    layout();
    if (x < 0)
        return -1;
    const int fw = fixedWidthPx();
    int left;
    if (x < fw) {
        left = x;
    } else {
        if (leftCol_ >= cols_)
            return -1;
        left = colLeft_[static_cast<size_t>(leftCol_)] + (x - fw);
    }
    const auto it = std::upper_bound(colLeft_.begin(), colLeft_.end(), left);
    const int c = static_cast<int>(it - colLeft_.begin()) - 1;
    return c >= 0 && c < cols_ ? c : -1;
}

QRect FlexGrid::cellRect(int row, int col) const
{
    layout();
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_)
        return {};
    // Scrolled rows are placed relative to topRow_: with rows of 20 pixels, 1 fixed and topRow_ 5,
    // row 6 starts at 20 + 120 - 100 = 40. Rows scrolled away come out above the end of the fixed
    // part, so a caller must not take a rectangle as a sign that the cell is visible.
    const int y = row < fixedRows_ ? rowTop_[static_cast<size_t>(row)]
                                   : fixedHeightPx() + rowTop_[static_cast<size_t>(row)] - rowTop_[static_cast<size_t>(topRow_)];
    const int x = col < fixedCols_ ? colLeft_[static_cast<size_t>(col)]
                                   : fixedWidthPx() + colLeft_[static_cast<size_t>(col)] - colLeft_[static_cast<size_t>(leftCol_)];
    return QRect(x, y, colWidthPx(col), rowHeightPx(row));
}

Qt::Alignment FlexGrid::qtAlignment(int alignment, const QString &text) const
{
    Qt::Alignment h, v = Qt::AlignVCenter;
    switch (alignment) {
    case flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case flexAlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case flexAlignCenterCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    // flexAlignGeneral and unknown values come here, where the side depends on the text: "12" goes
    // right, "abc" and a blank text go left.
    default:
        // General: numbers to the right, texts to the left.
        h = !text.trimmed().isEmpty() && vb::IsNumeric(vb::Variant(text)) ? Qt::AlignRight : Qt::AlignLeft;
        return h | v;
    }
}

// ---- painting ---------------------------------------------------------------------------------

void FlexGrid::paintEvent(QPaintEvent *)
{
    layout();
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    const QPalette &pal = palette();
    const QColor gridLine = pal.color(QPalette::Mid).lighter(130);
    const QColor fixedLine = pal.color(QPalette::Dark);
    // The selection may run backwards from the current cell, as after dragging upwards, so its
    // ends are put in order before cells are compared with them.
    const int rMin = std::min(row_, rowSel_), rMax = std::max(row_, rowSel_);
    const int cMin = std::min(col_, colSel_), cMax = std::max(col_, colSel_);
    QFont bold = font();
    bold.setBold(true);

    // Rows and columns shown: the fixed ones, then the scrolled ones from TopRow / LeftCol.
    std::vector<int> rows, cols;
    // Only rows and columns that reach into the view are collected, so the cost of a repaint
    // follows the size of the window and not that of the grid. The last one may be cut off by the
    // edge.
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(r);
    for (int r = topRow_; r < Rows(); ++r) {
        if (cellRect(r, 0).top() > area.bottom())
            break;
        rows.push_back(r);
    }
    for (int c = 0; c < fixedCols_; ++c)
        cols.push_back(c);
    for (int c = leftCol_; c < cols_; ++c) {
        if (cellRect(0, c).left() > area.right())
            break;
        cols.push_back(c);
    }
    const int fw = fixedWidthPx(), fh = fixedHeightPx();
    for (const int r : rows) {
        for (const int c : cols) {
            const QRect rc = cellRect(r, c);
            // Hidden cells are left out before save, which keeps each save matched by the restore
            // at the end of the loop.
            if (rc.height() <= 0 || rc.width() <= 0)
                continue;
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            // Scrolled cells never paint over the fixed ones.
            p.save();
            // Each of the three scrolled regions has its own clip: the body lies below and right
            // of the headings, heading columns move only up and down, heading rows only sideways.
            // The corner does not scroll and needs none.
            if (!fixed)
                p.setClipRect(QRect(fw, fh, area.width() - fw, area.height() - fh));
            else if (r >= fixedRows_)
                p.setClipRect(QRect(0, fh, fw, area.height() - fh));
            else if (c >= fixedCols_)
                p.setClipRect(QRect(fw, 0, area.width() - fw, fh));
            // The current cell is left out of the highlight, so the user can see where a selected
            // range started.
            const bool selected = !fixed && r >= rMin && r <= rMax && c >= cMin && c <= cMax && !(r == row_ && c == col_);
            if (fixed)
                p.fillRect(rc, pal.color(QPalette::Button));
            else if (selected)
                p.fillRect(rc, pal.color(QPalette::Highlight));
            const Cell &cell = cells_[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const Format &f = formats_[cell.format];
            QRect inner = rc.adjusted(2, 0, -2, 0);
            if (f.picture >= 0) {
                const QPixmap &pm = pictures_[static_cast<size_t>(f.picture)];
                QSize s = pm.size();
                // Only a picture too tall for the row is shrunk, into the cell and in proportion:
                // 32 by 32 in a cell of 64 by 20 becomes 20 by 20. It is then centred by height
                // and drawn from the left edge, under the text.
                if (s.height() > rc.height())
                    s.scale(rc.width(), rc.height(), Qt::KeepAspectRatio);
                const QRect target(rc.left() + 1, rc.top() + (rc.height() - s.height()) / 2, s.width(), s.height());
                p.drawPixmap(target, pm);
            }
            if (!cell.text.isEmpty() && rc.height() > 2) {
                p.setFont(f.bold ? bold : font());
                QColor color = f.hasFore ? QColor::fromRgb(f.fore) : pal.color(fixed ? QPalette::ButtonText : QPalette::Text);
                // A colour the cell has of its own is kept under the highlight; only cells with
                // the default colour switch to the highlighted text colour.
                if (selected && !f.hasFore)
                    color = pal.color(QPalette::HighlightedText);
                p.setPen(color);
                const int align = f.alignment >= 0 ? f.alignment : colAlign_[static_cast<size_t>(c)];
                const int flags = static_cast<int>(qtAlignment(align, cell.text)) | Qt::TextSingleLine;
                // A figure wider than its cell keeps its sign and leading digits (ui/figurefit.h).
                const ui::FittedFigure fit = (flags & Qt::AlignRight) ? ui::fitFigure(p.font(), cell.text, inner.width())
                                                                      : ui::FittedFigure{};
                if (!fit.fits) {
                    // The inner save and restore confine the smaller font to this one text, within
                    // the state saved for the whole cell.
                    p.save();
                    QFont small = p.font();
                    small.setPointSizeF(fit.pointSize);
                    p.setFont(small);
                    p.drawText(inner, flags, fit.shown);
                    p.restore();
                } else {
                    p.drawText(inner, flags, cell.text);
                }
            }
            p.setPen(fixed ? fixedLine : gridLine);
            // Each cell draws only its right and bottom line, so neighbours share one line instead
            // of doubling it.
            p.drawLine(rc.topRight(), rc.bottomRight());
            p.drawLine(rc.bottomLeft(), rc.bottomRight());
            if (!fixed && r == row_ && c == col_ && hasFocus()) {
                QStyleOptionFocusRect o;
                o.initFrom(this);
                o.rect = rc.adjusted(1, 1, -1, -1);
                o.backgroundColor = pal.color(QPalette::Base);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
            }
            p.restore();
        }
    }
}

void FlexGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void FlexGrid::scrollContentsBy(int, int)
{
    // Scrolling goes by whole rows and columns (TopRow, LeftCol): everything is repainted.
    viewport()->update();
}

// ---- the user's selection ---------------------------------------------------------------------

void FlexGrid::userSelect(int row, int col, bool extend)
{
    // The old state is kept to compare with, so a drag within one cell, which sends many moves,
    // emits no repeated SelChange. With extend only the far corner moves; row_ and col_ stay as
    // the anchor.
    const int before[4] = {row_, col_, rowSel_, colSel_};
    if (extend) {
        rowSel_ = row;
        colSel_ = col;
    } else {
        row_ = rowSel_ = row;
        col_ = colSel_ = col;
    }
    if (before[0] != row_ || before[1] != col_ || before[2] != rowSel_ || before[3] != colSel_) {
        viewport()->update();
        Q_EMIT SelChange();
    }
}

void FlexGrid::ensureVisible(int row, int col)
{
    layout();
    // The range must be current before setValue, which cuts its argument to it. topRow_ is then
    // updated by the handler of the bar and not here.
    updateScrollBars();
    if (row >= fixedRows_) {
        if (row < topRow_) {
            verticalScrollBar()->setValue(row - fixedRows_);
        } else {
            const int availH = viewport()->height() - fixedHeightPx();
            int top = topRow_;
            // Scrolls down just far enough to show the whole row: with rows of 20 pixels, 100 free
            // and topRow_ 1, row 8 ends at 180, and top stops at 4 because 180 - 80 = 100 fits. A
            // row taller than the view ends the loop at top == row.
            while (top < row && rowTop_[static_cast<size_t>(row) + 1] - rowTop_[static_cast<size_t>(top)] > availH)
                ++top;
            if (top != topRow_)
                verticalScrollBar()->setValue(top - fixedRows_);
        }
    }
    if (col >= fixedCols_) {
        if (col < leftCol_) {
            horizontalScrollBar()->setValue(col - fixedCols_);
        } else {
            const int availW = viewport()->width() - fixedWidthPx();
            int left = leftCol_;
            while (left < col && colLeft_[static_cast<size_t>(col) + 1] - colLeft_[static_cast<size_t>(left)] > availW)
                ++left;
            if (left != leftCol_)
                horizontalScrollBar()->setValue(left - fixedCols_);
        }
    }
}

void FlexGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const int r = rowAt(pos.y()), c = colAt(pos.x());
    // The cell under the mouse is noted for every button and also outside the cells, where it is
    // -1, before the tests that limit selecting to the left button.
    mouseRow_ = r;
    mouseCol_ = c;
    if (e->button() != Qt::LeftButton || r < 0 || c < 0 || Rows() <= fixedRows_ || cols_ <= fixedCols_)
        return;
    setFocus(Qt::MouseFocusReason);
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    if (r < fixedRows_ && c < fixedCols_) {
        // The corner selects everything.
        row_ = fixedRows_;
        col_ = fixedCols_;
        userSelect(Rows() - 1, cols_ - 1, true);
    } else if (r < fixedRows_) {
        // A caption cell selects its column.
        if (!extend) {
            // With Shift the anchor stays where it was and the selection stretches from there to
            // the clicked column; without it, the anchor goes to the first scrolled cell of that
            // column.
            row_ = fixedRows_;
            col_ = c;
        }
        userSelect(Rows() - 1, c, true);
    } else if (c < fixedCols_) {
        if (!extend) {
            row_ = r;
            col_ = fixedCols_;
        }
        userSelect(r, cols_ - 1, true);
    } else {
        userSelect(r, c, extend);
        // Dragging starts only from a scrolled cell, so moving the mouse after a click on a
        // heading does not change the column or row it selected.
        dragging_ = true;
    }
}

void FlexGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    mouseRow_ = rowAt(pos.y());
    mouseCol_ = colAt(pos.x());
    if (!dragging_ || !(e->buttons() & Qt::LeftButton))
        return;
    int r = mouseRow_, c = mouseCol_;
    // Outside the cells the drag goes on to the nearest edge: above the view to the first row
    // shown, below the last row to the last one. Over the headings, the maximum below gives the
    // first scrolled row or column.
    if (r < 0)
        r = pos.y() < 0 ? topRow_ : Rows() - 1;
    if (c < 0)
        c = pos.x() < 0 ? leftCol_ : cols_ - 1;
    r = std::max(r, fixedRows_);
    c = std::max(c, fixedCols_);
    userSelect(r, c, true);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const bool was = dragging_;
    dragging_ = false;
    // A drag that ends outside the grid still counts as a click; without one, the release must be
    // over some row, heading rows included. dragging_ is cleared before the signal, so a handler
    // that opens a window does not leave a drag running.
    if (e->button() == Qt::LeftButton && (was || rowAt(e->position().toPoint().y()) >= 0))
        Q_EMIT Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // The position is stored before the signal so that a handler can read the cell. Qt sends a
    // release after the double click too, so a Click follows DblClick.
    mouseRow_ = rowAt(pos.y());
    mouseCol_ = colAt(pos.x());
    Q_EMIT DblClick();
}

void FlexGrid::keyPressEvent(QKeyEvent *e)
{
    // Without a scrolled cell the clamps below would have a lower bound above the upper one, which
    // std::clamp does not allow.
    if (Rows() <= fixedRows_ || cols_ <= fixedCols_) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // With Shift the keys move the far end of the selection and otherwise the current cell, so
    // repeated Shift+Down goes on from where the last one ended.
    int r = extend ? rowSel_ : row_;
    int c = extend ? colSel_ : col_;
    // A page is counted in rows of default height: a view of 250 pixels with 20 fixed and rows of
    // 20 gives 230 / 20 = 11. At least one row is moved, even in a view too low for a single one.
    const int page = std::max(1, (viewport()->height() - fixedHeightPx()) / std::max(1, defaultRowHeightPx_));
    switch (e->key()) {
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_Left: --c; break;
    case Qt::Key_Right: ++c; break;
    case Qt::Key_PageUp: r -= page; break;
    case Qt::Key_PageDown: r += page; break;
    case Qt::Key_Home: if (ctrl) r = fixedRows_; else c = fixedCols_; break;
    case Qt::Key_End: if (ctrl) r = Rows() - 1; else c = cols_ - 1; break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // The steps above may run past the edges; here they are brought back to the scrolled cells, so
    // Up in the first scrolled row stays there and does not enter the headings.
    r = std::clamp(r, fixedRows_, Rows() - 1);
    c = std::clamp(c, fixedCols_, cols_ - 1);
    userSelect(r, c, extend);
    ensureVisible(r, c);
    e->accept();
}

void FlexGrid::wheelEvent(QWheelEvent *e)
{
    // One notch of a usual wheel is 120 units and so moves 3 rows. A positive delta means turning
    // away from the user, hence the minus; the bar itself stops at its ends.
    const int steps = e->angleDelta().y() / 40;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    e->accept();
}

} // namespace grid
