#pragma once
// Reading the cells of an old binary (.xls) workbook, sheet by sheet.
//
//   office::XlsReader xls;
//   if (!xls.open(path, &error)) ...
//   xls.selectSheet(0);
//   for (int r = 0; r < xls.rowCount(); ++r) ... xls.cell(r, 0) ...
#include "platform/vb/variant.h"

#include <QString>

namespace office {

class XlsReader {
public:
    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    // False with the reason in `error` when the file is missing or is no .xls workbook. The
    // first sheet is selected.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    int sheetCount() const;
    QString sheetName(int index) const;
    bool selectSheet(int index);
    // The extent of the selected sheet: rows and columns from 0 to the last one used.
    int rowCount() const { return rows_; }
    int columnCount() const { return cols_; }

    // The cell of the selected sheet (from 0): Empty for an empty cell or one outside the sheet;
    // an integer as Long, a number as Double, a date or time as Date, a text as String.
    vb::Variant cell(int row, int col) const;

private:
    const void *handle_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
};

} // namespace office
