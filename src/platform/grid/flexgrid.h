#pragma once
// The flex grid: a read-only grid of text cells (the statement grids and the graph's data
// table). Rows and columns can be added and cut away at any time; the first FixedRows rows and
// FixedCols columns are captions that do not scroll. Widths and heights are in twips; each cell
// may have its own text colour, bold text, alignment and a picture. With Redraw off nothing is
// painted, so a long fill runs at the speed of its data.
//
// The current cell (Row, Col) and the selection's other corner (RowSel, ColSel) are set by the
// user's clicks, drags and keys, or by code. SelChange is raised only when the user changes the
// selection, never when code moves the current cell or scrolls (TopRow, LeftCol).
//
//   grid->setRedraw(false);
//   grid->setCols(3); grid->setRows(2); grid->setFixedRows(1); grid->setFixedCols(1);
//   grid->setTextMatrix(0, 0, "Vs");
//   grid->setRow(1); grid->setCol(2); grid->setCellForeColor(QColor(0, 0, 150)); grid->setText(" 1.000,00");
//   grid->setRedraw(true);
#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QPixmap>

#include <vector>

namespace grid {

// Cell alignments (CellAlignment, ColAlignment).
enum : int {
    flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
    flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
    flexAlignGeneral = 9,
};

class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    // --- shape ---
    int Rows() const { return static_cast<int>(cells_.size()); }
    void setRows(int rows);
    int Cols() const { return cols_; }
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    // Width of a column and height of a row in twips; -1 sets the default back.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Alignment of a whole column (a cell's own alignment goes first).
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);

    // --- cells ---
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // Empties every cell's text and format; the shape stays.
    void Clear();

    // --- the current cell ---
    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);
    int RowSel() const { return rowSel_; }
    void setRowSel(int row);
    int ColSel() const { return colSel_; }
    void setColSel(int col);
    QString Text() const { return TextMatrix(row_, col_); }
    void setText(const QString &text) { setTextMatrix(row_, col_, text); }
    // The current cell's format.
    QColor CellForeColor() const { return cellForeColor(row_, col_); }
    void setCellForeColor(const QColor &color) { setCellForeColor(row_, col_, color); }
    bool CellFontBold() const { return cellFontBold(row_, col_); }
    void setCellFontBold(bool bold) { setCellFontBold(row_, col_, bold); }
    int CellAlignment() const { return cellAlignment(row_, col_); }
    void setCellAlignment(int alignment) { setCellAlignment(row_, col_, alignment); }
    QPixmap CellPicture() const { return cellPicture(row_, col_); }
    void setCellPicture(const QPixmap &picture) { setCellPicture(row_, col_, picture); }

    // The format of any cell (for code and for printing the grid).
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor &color);
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);
    int cellAlignment(int row, int col) const; // the cell's own, else the column's
    void setCellAlignment(int row, int col, int alignment);
    QPixmap cellPicture(int row, int col) const;
    void setCellPicture(int row, int col, const QPixmap &picture);

    // --- scrolling and painting ---
    int TopRow() const { return topRow_; }
    void setTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int col);
    bool Redraw() const { return redraw_; }
    void setRedraw(bool redraw);
    // The cell under the mouse (at the last mouse event).
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    // The cell at a point of the viewport; -1 outside the cells.
    int rowAt(int y) const;
    int colAt(int x) const;
    // A cell's rectangle in the viewport, as scrolled.
    QRect cellRect(int row, int col) const;

Q_SIGNALS:
    // The user changed the selection (a click, a drag or a key).
    void SelChange();
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Cell {
        QString text;
        uint32_t format = 0; // index into formats_; 0 is the default format
    };
    struct Format {
        QRgb fore = 0;
        bool hasFore = false;
        bool bold = false;
        int alignment = -1; // -1: the column's
        int picture = -1;   // index into pictures_
        bool operator==(const Format &o) const
        {
            return fore == o.fore && hasFore == o.hasFore && bold == o.bold && alignment == o.alignment
                && picture == o.picture;
        }
    };
    friend size_t qHash(const Format &f, size_t seed) noexcept
    {
        return qHashMulti(seed, f.fore, f.hasFore, f.bold, f.alignment, f.picture);
    }

    const Cell *cell(int row, int col) const;
    Cell *cellFor(int row, int col); // error 381 when out of range
    const Format &formatOf(int row, int col) const;
    void setFormat(int row, int col, const Format &f);
    void changed();
    // The positions of the rows, of the columns or of both are to be laid out again.
    enum Axis { RowAxis = 1, ColAxis = 2 };
    void geometryChanged(int axes = RowAxis | ColAxis);
    void layout() const;
    int colWidthPx(int col) const;
    int rowHeightPx(int row) const;
    int fixedWidthPx() const;
    int fixedHeightPx() const;
    void updateScrollBars();
    void userSelect(int row, int col, bool extend);
    void ensureVisible(int row, int col);
    void clampCurrent();
    Qt::Alignment qtAlignment(int alignment, const QString &text) const;

    std::vector<std::vector<Cell>> cells_;
    int cols_ = 2;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    std::vector<int> colWidths_;  // twips, -1 default
    std::vector<int> rowHeights_; // twips, -1 default
    std::vector<int> colAlign_;
    std::vector<Format> formats_;
    QHash<Format, uint32_t> formatIndex_;
    uint32_t lastFormat_ = 0; // index of the format last given to a cell
    std::vector<QPixmap> pictures_;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int topRow_ = 1, leftCol_ = 1;
    bool redraw_ = true;
    bool dirty_ = false;
    int mouseRow_ = -1, mouseCol_ = -1;
    bool dragging_ = false;
    // Positions in pixels, laid out when needed.
    mutable int layoutDirty_ = RowAxis | ColAxis; // the axes to lay out again
    mutable std::vector<int> rowTop_; // top of each row counted from row 0
    mutable std::vector<int> colLeft_;
    int defaultRowHeightPx_ = 0;
    int defaultColWidthPx_ = 64;
};

} // namespace grid
