#pragma once
// A workbook of one sheet written as an .xlsx file: typed cells (texts, numbers, money, dates,
// truth values), bold captions, and column widths fitted to the longest value of the column
// (the library has no fitting of its own, so the width is estimated from the shown text).
// Numbers are stored as the shortest decimal that reads back as the same value (8709.45, never
// 8709.450000000001), so money keeps its exact cents in the file.
//
// Nothing reaches the destination before close(): the workbook is written to a temporary file
// beside it and renamed into place only when complete, so a failed write never leaves a
// half-written workbook under the destination's name.
#include "platform/vb/variant.h"

#include <QHash>
#include <QString>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace office {

class XlsxWriter {
public:
    // The sheet is named `sheetName` when a spreadsheet takes it as a sheet name (at most 31
    // characters, none of []:*?/\); otherwise it keeps the default name "Sheet1".
    XlsxWriter(const QString &path, const QString &sheetName);
    ~XlsxWriter(); // without close() nothing is written
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    bool sheetNameAccepted() const { return nameAccepted_; }
    QString sheetName() const { return sheetName_; }

    // Rows and columns count from 0. Each returns false when the cell cannot be written (beyond
    // the sheet's limits); a text longer than a cell holds is cut to 32767 characters.
    bool writeText(int row, int col, const QString &text, bool bold = false);
    bool writeNumber(int row, int col, double value);
    bool writeCurrency(int row, int col, double value);  // "#,##0.00"
    bool writeDate(int row, int col, vb::Date date);     // "d.m.yyyy", with the time when it has one
    bool writeBoolean(int row, int col, bool value);
    // By the value's type: Long/Integer/Double as numbers, Currency as money, Date as a date,
    // Boolean as a truth value, texts as texts; Null and Empty leave the cell empty (true).
    bool writeValue(int row, int col, const vb::Variant &value);

    // Fits the column's width to its longest shown value when the workbook is closed.
    void autoFitColumn(int col);

    // Writes the file. False with the reason in `error` when it cannot be written; then nothing
    // is left under the destination's name (an older file there stays as it was).
    bool close(QString *error = nullptr);

    // The column's letters: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA".
    static QString columnName(int col);

private:
    void measure(int col, int chars, bool bold);
    bool number(int row, int col, double value, lxw_format *format);

    QString path_;
    QString tempPath_;
    QString openError_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *bold_ = nullptr;
    lxw_format *money_ = nullptr;
    lxw_format *date_ = nullptr;
    lxw_format *dateTime_ = nullptr;
    QString sheetName_;
    bool nameAccepted_ = false;
    QHash<int, double> widest_; // per column: the widest shown value, in characters
    QList<int> fitted_;
    QHash<qint64, QByteArray> exact_; // per cell (row * 16384 + col): the number's text where the
                                      // library's own would not be the shortest exact one
    bool closed_ = false;
};

} // namespace office
