/*
 * Writes a workbook of one sheet straight through the library, with rows and columns counted from
 * 0. The constructor reserves a temporary file beside the destination and prepares the formats; if
 * that fails, the reason is kept for close() to report. The write methods pass cells on at once,
 * and on the way collect the widest text of the columns and the exact digits of numbers. close()
 * needs both: it sets the widths, lets the library write the file, puts the digits into the sheet
 * XML and renames the result over the destination.
 */
#include "platform/office/xlsxwriter.h"

#include "platform/office/placing.h"
#include "platform/office/zipentry.h"
#include "platform/vb/datetime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace office {
namespace {

constexpr int kMaxText = 32767;
// The last row and column counted from 0, for a sheet of 1048576 rows and 16384 columns.
constexpr int kMaxRow = 1048575;
constexpr int kMaxCol = 16383;

bool inSheet(int row, int col)
{
    return row >= 0 && row <= kMaxRow && col >= 0 && col <= kMaxCol;
}

qint64 cellKey(int row, int col)
{
    return exactCellKey(row, col);
}

} // namespace

XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName) : path_(path)
{
    if (!reserveBeside(path, &tempPath_, &openError_))
        return;
    workbook_ = workbook_new(QFile::encodeName(tempPath_).constData());
    if (!workbook_) {
        openError_ = QStringLiteral("Delovnega zvezka ni mogoče pripraviti.");
        QFile::remove(tempPath_);
        return;
    }
    const QByteArray name = sheetName.toUtf8();
    // An empty or refused name does not fail the writer: the library names the sheet itself, and
    // sheetName_ records that name.
    nameAccepted_ = !sheetName.isEmpty() && workbook_validate_sheet_name(workbook_, name.constData()) == LXW_NO_ERROR;
    sheet_ = workbook_add_worksheet(workbook_, nameAccepted_ ? name.constData() : nullptr);
    sheetName_ = nameAccepted_ ? sheetName : QStringLiteral("Sheet1");
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
    money_ = workbook_add_format(workbook_);
    // The file stores format codes in the US notation; the spreadsheet shows them with the
    // separators of its user.
    format_set_num_format(money_, "#,##0.00");
    date_ = workbook_add_format(workbook_);
    format_set_num_format(date_, "d.m.yyyy");
    dateTime_ = workbook_add_format(workbook_);
    format_set_num_format(dateTime_, "d.m.yyyy h:mm:ss");
}

XlsxWriter::~XlsxWriter()
{
    // close() has already dealt with the workbook and the temporary file, whether it succeeded or
    // not.
    if (closed_)
        return;
    // The library frees the workbook only through close; its output is thrown away.
    if (workbook_)
        workbook_close(workbook_);
    if (!tempPath_.isEmpty())
        QFile::remove(tempPath_);
}

QString XlsxWriter::columnName(int col)
{
    QString name;
    // Letters count from 1 without a zero, hence the n - 1 in both places. Column 27 starts with n
    // = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so the name is "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

void XlsxWriter::measure(int col, int chars, bool bold)
{
    const double width = chars * (bold ? 1.1 : 1.0);
    // A new column starts at 0. The width does not shrink when a wide cell is overwritten by a
    // narrower one.
    double &w = widest_[col];
    w = std::max(w, width);
}

bool XlsxWriter::writeText(int row, int col, const QString &text, bool bold)
{
    if (!sheet_ || !inSheet(row, col))
        return false;
    // A number written here earlier may have left its digits, which close() would otherwise pass
    // on for a cell that now holds text.
    exact_.remove(cellKey(row, col));
    const QString cut = text.left(kMaxText);
    int longest = 0;
    for (const QString &line : cut.split(QLatin1Char('\n')))
        longest = std::max(longest, static_cast<int>(line.size()));
    measure(col, longest, bold);
    return worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                  cut.toUtf8().constData(), bold ? bold_ : nullptr)
           == LXW_NO_ERROR;
}

bool XlsxWriter::number(int row, int col, double value, lxw_format *format)
{
    if (worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, format)
        != LXW_NO_ERROR)
        return false;
    // An empty result means the library's own text is exact already; digits left by an earlier
    // number in the cell are then removed.
    const QByteArray exact = exactNumberText(value);
    if (!exact.isEmpty())
        exact_.insert(cellKey(row, col), exact);
    else
        exact_.remove(cellKey(row, col));
    return true;
}

bool XlsxWriter::writeNumber(int row, int col, double value)
{
    if (!sheet_ || !inSheet(row, col) || !std::isfinite(value))
        return false;
    // Estimates the unformatted display with 11 significant digits: a third becomes 0.33333333333,
    // 13 characters. Infinity and NaN are refused above, as a cell has no number for them.
    measure(col, static_cast<int>(QString::number(value, 'g', 11).size()), false);
    return number(row, col, value, nullptr);
}

bool XlsxWriter::writeCurrency(int row, int col, double value)
{
    if (!sheet_ || !inSheet(row, col) || !std::isfinite(value))
        return false;
    // As "#,##0.00" shows it: the digits, a separator per three of them, the cents and the sign.
    QLocale grouped(QLocale::C);
    // The C locale leaves out group separators by default; clearing the options brings them back,
    // so 1234567.5 is measured as "1,234,567.50", 12 characters.
    grouped.setNumberOptions({});
    measure(col, static_cast<int>(grouped.toString(value, 'f', 2).size()), false);
    return number(row, col, value, money_);
}

// A serial below 61, which is 1 March 1900, goes in as text: the spreadsheet counts a 29 February
// 1900 that never existed, so earlier day numbers disagree by one.
bool XlsxWriter::writeDate(int row, int col, vb::Date date)
{
    if (!sheet_ || !inSheet(row, col))
        return false;
    // The spreadsheet counts days from the same day as the runtime, but shows no date before 1900.
    if (date.serial < 61)
        return writeText(row, col, vb::toQDate(date).toString(QStringLiteral("d.M.yyyy")));
    // The fraction of the serial is the time of day: 45000.5 is noon and gets the longer format,
    // 45000 gets the date alone.
    const bool hasTime = date.serial != std::floor(date.serial);
    // The longest forms count: "31.12.2024 23:59:59" has 19 characters, "31.12.2024" has 10.
    measure(col, hasTime ? 19 : 10, false);
    return number(row, col, date.serial, hasTime ? dateTime_ : date_);
}

bool XlsxWriter::writeBoolean(int row, int col, bool value)
{
    if (!sheet_ || !inSheet(row, col))
        return false;
    exact_.remove(cellKey(row, col));
    // Room for "FALSE", the longer of the two words in English.
    measure(col, 5, false);
    return worksheet_write_boolean(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value ? 1 : 0,
                                   nullptr)
           == LXW_NO_ERROR;
}

bool XlsxWriter::writeValue(int row, int col, const vb::Variant &value)
{
    switch (value.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        // Nothing to write counts as success, and a cell written earlier keeps its content.
        return true;
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return writeNumber(row, col, static_cast<double>(value.intValue()));
    case vb::VarType::Double:
        return writeNumber(row, col, value.doubleValue());
    case vb::VarType::Currency: {
        // writeCurrency() works on a double and records the digits of that double. The entry is
        // therefore replaced or removed afterwards from the currency value itself; the other way
        // round, the double's digits would win.
        if (!writeCurrency(row, col, value.currencyValue().toDouble()))
            return false;
        // Money in its own digits.
        const QByteArray exact = exactNumberText(value.currencyValue());
        if (!exact.isEmpty())
            exact_.insert(cellKey(row, col), exact);
        else
            exact_.remove(cellKey(row, col));
        return true;
    }
    case vb::VarType::Date:
        return writeDate(row, col, value.dateValue());
    case vb::VarType::Boolean:
        return writeBoolean(row, col, value.boolValue());
    case vb::VarType::String:
        return writeText(row, col, value.stringValue());
    case vb::VarType::Object:
        return false;
    }
    return false;
}

void XlsxWriter::autoFitColumn(int col)
{
    // This just notes the column, so it may be called before the cells are written; the width is
    // worked out in close().
    if (!fitted_.contains(col))
        fitted_.append(col);
}

bool XlsxWriter::close(QString *error)
{
    // A second call returns false and leaves the error text alone.
    if (closed_)
        return false;
    // Set before the first step that can fail, so the destructor does not close the library's
    // workbook again after a failure.
    closed_ = true;
    auto fail = [&](const QString &why) {
        if (!tempPath_.isEmpty())
            QFile::remove(tempPath_);
        if (error)
            *error = why;
        return false;
    };
    if (!workbook_)
        return fail(openError_);
    for (int col : fitted_) {
        // A column in which nothing was measured keeps the default width.
        const double chars = widest_.value(col, 0);
        if (chars <= 0)
            continue;
        // A widest text of 10 characters gives 12.5; 255 is the widest column a spreadsheet takes.
        const double width = std::min(255.0, chars * 1.1 + 1.5);
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);
    }
    // Cleared so that an errno found after a failed close comes from the writing and not from
    // earlier work.
    errno = 0;
    const lxw_error e = workbook_close(workbook_);
    // The library frees the workbook even when closing fails, so the pointer must not be used
    // again.
    workbook_ = nullptr;
    if (e != LXW_NO_ERROR)
        return fail(workbookRefused(path_, e));
    QString why;
    // The sheet XML can be changed once the library has written the file, and the step is skipped
    // when no number needs it.
    if (!exact_.isEmpty()
        && !rewriteZipEntry(tempPath_, QStringLiteral("xl/worksheets/sheet1.xml"),
                            [this](const QByteArray &xml) { return withExactNumbers(xml, exact_); }, &why))
        return fail(why);
    // The workbook holds the firm's data: its owner's alone.
    QFile::setPermissions(tempPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The rename comes last, so an older file at the destination stays whole through any failure
    // before it.
    if (!putInPlace(tempPath_, path_, &why))
        return fail(why);
    return true;
}

} // namespace office
