/*
 * Lays a chart's numbers out as a grid on one sheet, then points native charts at that grid by
 * cell range, so the drawing follows the cells instead of carrying its own copy. Point and series
 * counts fix the layout: footnote row, chart column and picture row are all worked out from them.
 * Cells, charts and picture are handed to libxlsxwriter first; closing the workbook writes the
 * file under its temporary name, and only then is it put at the destination.
 */
#include "platform/office/chartworkbook.h"
#include "platform/office/placing.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace office {
namespace {

// Names the sheet and is repeated in each chart range, so both must stay the same text.
const char *kSheet = "GRAF";

uint8_t excelType(ChartKind kind)
{
    switch (kind) {
    case ChartKind::Line:
        return LXW_CHART_LINE;
    case ChartKind::Area:
        return LXW_CHART_AREA;
    case ChartKind::Pie:
        return LXW_CHART_PIE;
    case ChartKind::Scatter:
        return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    case ChartKind::Column:
    default:
        return LXW_CHART_COLUMN;
    }
}

// Works on a copy, because replace changes the string in place. The result is UTF-8, which
// libxlsxwriter expects.
QByteArray oneLine(const QString &s)
{
    QString t = s;
    return t.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8();
}

} // namespace

bool writeChartWorkbook(const QString &path, const ChartData &data, const QImage &picture, QString *error)
{
    // Ends a failed write: removes the temporary file if its name is given, stores the reason if
    // the caller wants it, and returns false.
    auto fail = [&](const QString &why, const QString &temp) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        if (error)
            *error = why;
        return false;
    };
    QString temp, why;
    if (!reserveBeside(path, &temp, &why))
        return fail(why, {});
    lxw_workbook *wb = workbook_new(QFile::encodeName(temp).constData());
    if (!wb)
        return fail(QStringLiteral("Delovnega zvezka ni mogoče pripraviti."), temp);
    lxw_worksheet *ws = workbook_add_worksheet(wb, kSheet);

    const int cols = static_cast<int>(data.seriesNames.size());
    const int rows = static_cast<int>(data.pointLabels.size());
    for (int c = 0; c < cols; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c + 1), oneLine(data.seriesNames[c]).constData(), nullptr);
    for (int r = 0; r < rows; ++r) {
        worksheet_write_string(ws, static_cast<lxw_row_t>(r + 1), 0, oneLine(data.pointLabels[r]).constData(), nullptr);
        // The names set the number of columns; a shorter values list, or a series shorter than the
        // labels, leaves blank cells.
        for (int c = 0; c < cols && c < static_cast<int>(data.values.size()); ++c) {
            const auto &series = data.values[static_cast<size_t>(c)];
            // This tests whether a value is present, not its size, so a 0 is still written.
            if (r < static_cast<int>(series.size()) && series[static_cast<size_t>(r)])
                worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c + 1),
                                       *series[static_cast<size_t>(r)], nullptr);
        }
    }
    const QByteArray footnote = oneLine(data.footnote);
    // With 3 points, rows 1 to 3 hold values, row 4 stays blank and the footnote lands in row 5,
    // counted from 0.
    if (!footnote.isEmpty())
        worksheet_write_string(ws, static_cast<lxw_row_t>(rows + 2), 0, footnote.constData(), nullptr);
    worksheet_set_column(ws, 0, 0, 20, nullptr);

    // The charts stand right of the data, the picture under them.
    lxw_chart_options at{};
    at.x_offset = 10;
    // With 3 series, the data fills columns 0 to 3, column 4 stays free and the charts start in
    // column 5.
    const auto chartCol = static_cast<lxw_col_t>(cols + 2);
    lxw_row_t next = 0;
    const QByteArray title = oneLine(data.title);
    const QByteArray axis = oneLine(data.valueAxisTitle);
    if (rows > 0 && cols > 0) {
        if (data.kind == ChartKind::Pie) {
            for (int r = 1; r <= rows; ++r) {
                lxw_chart *pie = workbook_add_chart(wb, LXW_CHART_PIE);
                lxw_chart_series *s = chart_add_series(pie, nullptr, nullptr);
                // With 3 series and r = 2, the slices are named by B1:D1, sized by B3:D3, and the
                // pie is named from A3.
                chart_series_set_categories(s, kSheet, 0, 1, 0, static_cast<lxw_col_t>(cols));
                chart_series_set_values(s, kSheet, static_cast<lxw_row_t>(r), 1, static_cast<lxw_row_t>(r),
                                        static_cast<lxw_col_t>(cols));
                chart_series_set_name_range(s, kSheet, static_cast<lxw_row_t>(r), 0);
                const QByteArray pieTitle = oneLine(data.pointLabels[r - 1]);
                chart_title_set_name(pie, pieTitle.constData());
                worksheet_insert_chart_opt(ws, next, chartCol, pie, &at);
                next += 16;
            }
        } else {
            lxw_chart *ch = workbook_add_chart(wb, excelType(data.kind));
            for (int c = 1; c <= cols; ++c) {
                lxw_chart_series *s = chart_add_series(ch, nullptr, nullptr);
                chart_series_set_categories(s, kSheet, 1, 0, static_cast<lxw_row_t>(rows), 0);
                // With 4 points and c = 2, the values are C2:C5, against the labels in A2:A5 and
                // the name in C1.
                chart_series_set_values(s, kSheet, 1, static_cast<lxw_col_t>(c), static_cast<lxw_row_t>(rows),
                                        static_cast<lxw_col_t>(c));
                chart_series_set_name_range(s, kSheet, 0, static_cast<lxw_col_t>(c));
            }
            if (!title.isEmpty())
                chart_title_set_name(ch, title.constData());
            if (!axis.isEmpty())
                chart_axis_set_name(ch->y_axis, axis.constData());
            worksheet_insert_chart_opt(ws, next, chartCol, ch, &at);
            next += 16;
        }
    }
    // Declared outside the block below so that the bytes outlive it and still exist at
    // workbook_close.
    QByteArray png; // read by the library when the workbook closes
    if (!picture.isNull()) {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        picture.save(&buf, "PNG");
        lxw_image_options io{};
        io.x_offset = 10;
        worksheet_insert_image_buffer_opt(ws, next + 1, chartCol, reinterpret_cast<const unsigned char *>(png.constData()),
                                          static_cast<size_t>(png.size()), &io);
    }
    // Cleared so that an error number left by an earlier call is not taken for one from closing.
    errno = 0;
    // Closing also frees the workbook, even on failure, so wb must not be used afterwards.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        return fail(workbookRefused(path, e), temp);
    if (!putInPlace(temp, path, &why))
        return fail(why, {});
    return true;
}

} // namespace office
