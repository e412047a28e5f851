#pragma once
// The chart control on screen, drawn with Qt Charts.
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

#include <vector>

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;

namespace chart {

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
    QChart *qchart() const { return chart_; }
    QLabel *footnoteLabel() const { return footnote_; }

protected:
    void changed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void buildPies();
    void placePieCaptions();
    // Makes the value axis title smaller, when the plot is too short for it, so that it shows whole.
    void fitValueAxisTitle();

    QChartView *view_ = nullptr;
    QChart *chart_ = nullptr;
    QLabel *footnote_ = nullptr;
    bool pending_ = false;
    std::vector<QGraphicsSimpleTextItem *> pieCaptions_;
};

} // namespace chart
