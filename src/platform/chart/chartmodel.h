#pragma once
// The state of a chart control, kept between drawings: what every adapter of the control
// stores, whether it draws (chartview.h) or only records (recordingchart.h).
#include "platform/chart/chartcontrol.h"

#include <QStringList>

#include <map>
#include <vector>

namespace chart {

class ChartModel : public ChartControl {
public:
    ChartModel();

    void setChartType(int code) override;
    int chartType() const override { return type_; }
    void setColumnCount(int n) override;
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    void setRowCount(int n) override;
    int rowCount() const override { return rows_; }
    void deleteColumns(int first, int count) override;
    void deleteRows(int first, int count) override;
    void setData(int column, int row, const QString &text) override;
    std::optional<double> data(int column, int row) const override;
    void setColumnLabelCount(int levels) override;
    int columnLabelCount() const override { return columnLevels_; }
    void deleteColumnLabels(int firstLevel, int count) override;
    void setColumnLabel(int column, int level, const QString &text) override;
    QString columnLabel(int column, int level) const override;
    void setRowLabelCount(int levels) override;
    int rowLabelCount() const override { return rowLevels_; }
    void deleteRowLabels(int firstLevel, int count) override;
    void setRowLabel(int row, int level, const QString &text) override;
    QString rowLabel(int row, int level) const override;
    void setLegendVisible(bool visible) override;
    bool legendVisible() const override { return legend_; }
    void setTextVisible(TextBox box, bool visible) override;
    bool textVisible(TextBox box) const override { return box_(box).visible; }
    void setTextPosition(TextBox box, int position) override;
    int textPosition(TextBox box) const override { return box_(box).position; }
    void setText(TextBox box, const QString &text) override;
    QString text(TextBox box) const override { return box_(box).text; }
    void setTextLayout(TextBox box, int orientation, int horizontal, int vertical) override;
    void setValueAxisTitle(const QString &text) override;
    QString valueAxisTitle() const override { return axisTitle_; }
    void copyToClipboard() override;

    // What a drawing shows: a series' name (its label levels joined, the highest level
    // first: "101, 401"), a point's label (levels on lines of their own).
    QString seriesName(int column) const;
    QString pointLabel(int row) const;
    // The data as a table of text: a header line of the series names after a tab, then one
    // line per point: its label and the values (regional format, empty for an empty point),
    // separated by tabs, lines ended by CR LF.
    QString dataAsText() const;

protected:
    // Every change ends here; an adapter that draws schedules its drawing.
    virtual void changed() {}

private:
    struct Box {
        bool visible = false;
        int position = 0;
        QString text;
        int layout[3] = {0, 0, 0};
    };
    struct Column {
        std::vector<std::optional<double>> values; // per row
        std::map<int, QString> labels;             // per level
    };
    const Box &box_(TextBox b) const { return b == TextBox::Title ? title_ : footnote_; }
    Box &box_(TextBox b) { return b == TextBox::Title ? title_ : footnote_; }
    void checkColumn(int column) const;
    void checkRow(int row) const;

    int type_ = Bar3D;
    std::vector<Column> columns_;
    int rows_ = 0;
    std::vector<std::map<int, QString>> rowLabels_; // per row, per level
    int columnLevels_ = 1;
    int rowLevels_ = 1;
    bool legend_ = false;
    Box title_;
    Box footnote_;
    QString axisTitle_;
};

} // namespace chart
