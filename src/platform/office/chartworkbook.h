#pragma once
// A workbook that carries a chart: the point labels in column A, one column per series headed
// by its name, the values as numbers, a native chart over that range (for a pie, one pie per
// point with the series as its slices) and a picture beside it. The chart's foot, when it has one,
// stands under the values.
//
// Like XlsxWriter, the workbook is written beside the destination under a temporary name and
// renamed into place only when complete.
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace office {

enum class ChartKind { Column, Line, Area, Pie, Scatter };

struct ChartData {
    ChartKind kind = ChartKind::Column;
    QString title;
    QString valueAxisTitle;
    QString footnote; // the chart's foot, written in column A a row below the values
    QStringList pointLabels;
    QStringList seriesNames;
    std::vector<std::vector<std::optional<double>>> values; // [series][point]; empty: no value
};

// False with the reason in `error` when the workbook cannot be written.
bool writeChartWorkbook(const QString &path, const ChartData &data, const QImage &picture, QString *error = nullptr);

} // namespace office
