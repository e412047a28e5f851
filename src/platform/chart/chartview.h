#pragma once
// The chart control on screen (the drawing with Qt Charts is chartdrawing.h):
//  - bars, lines, areas and steps: one series per column over the points as categories;
//    the 3D types are drawn flat; the combination draws column 1 as bars, the others as lines;
//  - pie: one pie per point, side by side, with one slice per column; the legend lists the
//    columns once and each pie is captioned with its point's label;
//  - XY: the columns as lines with their points marked;
//  - the title above the plot, the footnote as a text under it, the value axis titled.
// The drawing follows the state of the control; it is brought up to date when the event
// loop runs, or at once by refresh().
#include "platform/chart/chartmodel.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QChart;
class QLabel;

namespace chart {

class ChartDrawing;

class ChartView : public QWidget, public ChartModel {
public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    void copyToClipboard() override;

    // Draws the current state now.
    void refresh();
    // The chart as a picture, footnote included.
    QImage picture();
    // The Qt chart (for tests and printing).
    QChart *qchart() const;
    QLabel *footnoteLabel() const { return footnote_; }

protected:
    void changed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    std::unique_ptr<ChartDrawing> drawing_;
    QLabel *footnote_ = nullptr;
    bool pending_ = false;
};

} // namespace chart
