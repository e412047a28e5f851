#pragma once
// The drawing of the chart control with Qt Charts, apart from the control: the program loads it
// from a module of its own on the first chart it shows (app/ondemand.cpp), so that Qt Charts and
// the OpenGL libraries it brings are not loaded at every start; the tests link it directly
// (platform/chartqt).
#include <QFont>
#include <QRgb>
#include <QStringList>

#include <optional>
#include <vector>

class QChart;
class QWidget;

namespace chart {

// What one drawing shows, read from the state of the control.
struct ChartPicture {
    struct Series {
        QString name;
        QRgb rgb = 0;
        std::vector<std::optional<double>> values; // one per point
    };
    int type = 0;               // ChartType
    QString title;              // empty: no title
    bool legend = true;
    QString valueAxisTitle;
    QStringList points;         // the points' labels
    std::vector<Series> series; // one per column
};

class ChartDrawing {
public:
    virtual ~ChartDrawing() = default;
    // The chart's view (a child of the widget given at creation) and its viewport.
    virtual QWidget *view() const = 0;
    virtual QWidget *viewport() const = 0;
    virtual QChart *chart() const = 0;
    // Draws the picture as a chart of its own; `width` is the width of the widget shown.
    virtual void draw(const ChartPicture &picture, int width) = 0;
    // Lays the chart out now, so that a picture taken at once shows its axes and legend, and
    // fits the value axis title to the plot.
    virtual void layOut() = 0;
};

// Our face for a font the chart's themes name.
using FontResolver = QFont (*)(const QFont &);

} // namespace chart

// A new drawing whose view is a child of `parent`.
extern "C" chart::ChartDrawing *zevNewChartDrawing(QWidget *parent, chart::FontResolver fonts);
