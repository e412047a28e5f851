#pragma once
// A chart as an Excel workbook: the point labels in column A, one column per series headed by
// its name, the values as numbers, a native chart of the matching kind over that range (lines
// for the line types, columns for bars, areas, pies one per point, a scatter for XY; columns
// otherwise) and the chart's picture beside it.
#include "platform/chart/chartmodel.h"

#include <QImage>
#include <QString>

namespace chart {

// Writes the workbook; throws vb::Error (75, the path's description) when it cannot be written.
void writeChartWorkbook(const ChartModel &chart, const QImage &picture, const QString &path);

} // namespace chart
