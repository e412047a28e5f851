#pragma once
// The business chart control: a grid of values (columns are the series, rows the points),
// point and series labels of one or more levels, a legend, a title and a footnote, and the
// value axis's title. The control keeps whatever a caller does not change, as the old
// chart control did: a title stays until it is set again, labels until they are deleted.
//
//   chart.setChartType(chart::Line2D);
//   chart.setColumnCount(2); chart.setRowCount(12);
//   chart.setData(1, 3, "1234,5");      // series 1, point 3, the regional number text
//   chart.setRowLabelCount(1); chart.setRowLabel(3, 1, "2012/3");
//
// Indexes of columns, rows and label levels count from 1.
#include <QRgb>
#include <QString>

#include <functional>
#include <optional>

namespace chart {

// Chart type codes of the control.
enum ChartType : int {
    Bar3D = 0,
    Bar2D = 1,
    Line3D = 2,
    Line2D = 3,
    Area3D = 4,
    Area2D = 5,
    Step3D = 6,
    Step2D = 7,
    Combination3D = 8,
    Pie2D = 14,
    XY2D = 16,
};

// The two text boxes of the chart.
enum class TextBox { Title, Footnote };

// Position codes of the text boxes.
enum TextPosition : int { PositionTop = 1, PositionBottom = 6 };

// The colour of series s (from 1) in every chart type: a fixed palette, repeated after its end.
QRgb seriesColour(int series);
int paletteSize();

class ChartControl {
public:
    virtual ~ChartControl();

    virtual void setChartType(int code) = 0;
    virtual int chartType() const = 0;

    // Series (columns) and points (rows). A larger count adds empty columns or rows with
    // the default labels; a smaller one drops the last ones.
    virtual void setColumnCount(int n) = 0;
    virtual int columnCount() const = 0;
    virtual void setRowCount(int n) = 0;
    virtual int rowCount() const = 0;
    // Removes `count` columns or rows from `first` on, with their values and labels.
    virtual void deleteColumns(int first, int count) = 0;
    virtual void deleteRows(int first, int count) = 0;

    // The value of series `column` at point `row`, given as a text in the regional number
    // format; an empty text (or one that is no number) leaves the point empty.
    virtual void setData(int column, int row, const QString &text) = 0;
    virtual std::optional<double> data(int column, int row) const = 0;

    // Label levels of the series and of the points. Level 1 of a label never given is the
    // default ("C1", "C2" … for series, "R1", "R2" … for points); other levels are empty.
    virtual void setColumnLabelCount(int levels) = 0;
    virtual int columnLabelCount() const = 0;
    virtual void deleteColumnLabels(int firstLevel, int count) = 0;
    virtual void setColumnLabel(int column, int level, const QString &text) = 0;
    virtual QString columnLabel(int column, int level) const = 0;
    virtual void setRowLabelCount(int levels) = 0;
    virtual int rowLabelCount() const = 0;
    virtual void deleteRowLabels(int firstLevel, int count) = 0;
    virtual void setRowLabel(int row, int level, const QString &text) = 0;
    virtual QString rowLabel(int row, int level) const = 0;

    virtual void setLegendVisible(bool visible) = 0;
    virtual bool legendVisible() const = 0;

    // Title and footnote: visible, position code, text, and the three text-layout values
    // (orientation, horizontal and vertical alignment).
    virtual void setTextVisible(TextBox box, bool visible) = 0;
    virtual bool textVisible(TextBox box) const = 0;
    virtual void setTextPosition(TextBox box, int position) = 0;
    virtual int textPosition(TextBox box) const = 0;
    virtual void setText(TextBox box, const QString &text) = 0;
    virtual QString text(TextBox box) const = 0;
    virtual void setTextLayout(TextBox box, int orientation, int horizontal, int vertical) = 0;

    virtual void setValueAxisTitle(const QString &text) = 0;
    virtual QString valueAxisTitle() const = 0;

    // Copies the chart to the clipboard: its picture and its data as tab-separated text.
    virtual void copyToClipboard() = 0;

    // Red, green and blue of series s.
    virtual QRgb seriesRgb(int series) const { return seriesColour(series); }

    // Mouse events of the chart.
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
};

} // namespace chart
