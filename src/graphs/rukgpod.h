#pragma once
// The legend and data table of the graphs window: the legend table as a grid with a total row
// and colour swatches that tie the rows to the series of the graphs window's chart. It fills
// itself whenever it becomes the active window.
#include <QImage>
#include <QRgb>
#include <QWidget>

class QLabel;

namespace grid {
class FlexGrid;
}

namespace graphs {

class RukGpod : public QWidget {
public:
    explicit RukGpod(QWidget *parent = nullptr);
    ~RukGpod() override;

    // Builds the whole table from the legend table.
    void FillDataTable();

    grid::FlexGrid *Gridpod = nullptr;
    QLabel *PictureMIX = nullptr; // hidden; the swatches are painted on its picture

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void PaintSwatchRGB(int red, int green, int blue);
    // The colour of series s of the graphs window's chart; light grey for a series it lacks.
    QRgb seriesColour(int series) const;
    // Widens the amount columns to their widest figure at the cost of the label column.
    void fitAmountColumns(int columns, int W);
    QImage mix_;
};

} // namespace graphs
