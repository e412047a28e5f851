/*
 * Writes a chart model to an Excel file through libxlsxwriter. The data goes into the sheet first,
 * with names in row 0, labels in column 0, and point r of series c in row r, column c. The native
 * charts hold no numbers of their own but refer to these cells, so their ranges must follow the
 * same layout. The charts and then the picture are stacked downwards to the right of the data, and
 * closing the workbook writes the file.
 */
#include "platform/chart/chartxlsx.h"

#include "platform/vb/error.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <xlsxwriter.h>


namespace chart {
namespace {

// The chart ranges find the sheet by this name, so the worksheet and the series must use the same
// one.
const char *kSheet = "GRAF";

uint8_t excelType(int type)
{
    switch (type) {
    case Line2D:
    case Line3D:
        return LXW_CHART_LINE;
    case Area2D:
    case Area3D:
        return LXW_CHART_AREA;
    case Pie2D:
        return LXW_CHART_PIE;
    case XY2D:
        return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    // Steps and the combination end up here together with the bars.
    default:
        return LXW_CHART_COLUMN;
    }
}

[[noreturn]] void failed(const QString &path, lxw_error e)
{
    // Both texts go into one arg() call, so a "%2" within the path is not taken for a placeholder.
    throw vb::Error(75, QStringLiteral("Excel"),
                    QStringLiteral("Datoteke %1 ni mogoče zapisati (%2).").arg(path, QString::fromUtf8(lxw_strerror(e))));
}

} // namespace

void writeChartWorkbook(const ChartModel &chart, const QImage &picture, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb)
        failed(path, LXW_ERROR_CREATING_XLSX_FILE);
    lxw_worksheet *ws = workbook_add_worksheet(wb, kSheet);
    const int cols = chart.columnCount();
    const int rows = chart.rowCount();
    // Joins the lines of a label with spaces. The bytes returned are a temporary that lives until
    // the end of the calling statement, long enough for the library call.
    auto text = [](const QString &s) {
        QString one = s;
        return one.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8();
    };
    for (int c = 1; c <= cols; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), text(chart.seriesName(c)).constData(), nullptr);
    for (int r = 1; r <= rows; ++r) {
        worksheet_write_string(ws, static_cast<lxw_row_t>(r), 0, text(chart.pointLabel(r)).constData(), nullptr);
        // An empty point leaves its cell unwritten instead of putting a zero there.
        for (int c = 1; c <= cols; ++c)
            if (const auto v = chart.data(c, r))
                worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), *v, nullptr);
    }
    worksheet_set_column(ws, 0, 0, 20, nullptr);

    const uint8_t type = excelType(chart.chartType());
    lxw_chart_options at{};
    at.x_offset = 10;
    // The data fills columns 0 to cols, so this leaves one column free: with 3 series, columns 0
    // to 3 hold data, 4 is blank and the charts start at 5.
    const lxw_col_t chartCol = static_cast<lxw_col_t>(cols + 2);
    lxw_row_t nextRow = 0;
    if (rows > 0 && cols > 0) {
        if (type == LXW_CHART_PIE) {
            // One pie per point: its slices are the series.
            for (int r = 1; r <= rows; ++r) {
                lxw_chart *pie = workbook_add_chart(wb, LXW_CHART_PIE);
                lxw_chart_series *s = chart_add_series(pie, nullptr, nullptr);
                // For a pie the table is read across: the series names in row 0 are the categories
                // and row r holds the values.
                chart_series_set_categories(s, kSheet, 0, 1, 0, static_cast<lxw_col_t>(cols));
                chart_series_set_values(s, kSheet, static_cast<lxw_row_t>(r), 1, static_cast<lxw_row_t>(r),
                                        static_cast<lxw_col_t>(cols));
                chart_series_set_name_range(s, kSheet, static_cast<lxw_row_t>(r), 0);
                chart_title_set_name(pie, text(chart.pointLabel(r)).constData());
                worksheet_insert_chart_opt(ws, nextRow, chartCol, pie, &at);
                // With 3 points the pies start at rows 0, 16 and 32, and the picture follows at
                // row 49.
                nextRow += 16;
            }
        } else {
            lxw_chart *ch = workbook_add_chart(wb, type);
            for (int c = 1; c <= cols; ++c) {
                lxw_chart_series *s = chart_add_series(ch, nullptr, nullptr);
                // Here the table is read downwards: the labels in column 0 are the categories, and
                // column c holds the values under its name in row 0.
                chart_series_set_categories(s, kSheet, 1, 0, static_cast<lxw_row_t>(rows), 0);
                chart_series_set_values(s, kSheet, 1, static_cast<lxw_col_t>(c), static_cast<lxw_row_t>(rows),
                                        static_cast<lxw_col_t>(c));
                chart_series_set_name_range(s, kSheet, 0, static_cast<lxw_col_t>(c));
            }
            if (chart.textVisible(TextBox::Title) && !chart.text(TextBox::Title).isEmpty())
                chart_title_set_name(ch, text(chart.text(TextBox::Title)).constData());
            if (!chart.valueAxisTitle().isEmpty())
                chart_axis_set_name(ch->y_axis, text(chart.valueAxisTitle()).constData());
            worksheet_insert_chart_opt(ws, nextRow, chartCol, ch, &at);
            nextRow += 16;
        }
    }
    QByteArray png; // read by the library when the workbook closes
    // Without a picture the workbook is still written, with only data and charts.
    if (!picture.isNull()) {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        picture.save(&buf, "PNG");
        lxw_image_options io{};
        io.x_offset = 10;
        worksheet_insert_image_buffer_opt(ws, nextRow + 1, chartCol, reinterpret_cast<const unsigned char *>(png.constData()),
                                          static_cast<size_t>(png.size()), &io);
    }
    // Closing writes the file and frees the workbook even when it fails, so wb must not be used
    // after this.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        failed(path, e);
}

} // namespace chart
