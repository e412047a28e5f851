#pragma once
// The cells of an old binary (.xls) workbook, read record by record: the compound file's
// "Workbook" (Excel 97 and later) or "Book" (Excel 5 and 95) stream, sheet after sheet. Only the
// shared texts, the cell formats and the file's table of sectors are held; each cell is handed
// on as it is read, so a workbook with one cell at the last row and column of the format costs
// no more than one with a cell at A1.
//
//   struct Print : office::XlsCellSink { ... };
//   Print p;
//   if (!office::readBiffWorkbook(path, p)) ... no workbook, or a damaged one
//
// A cell is Empty (a blank cell is not handed on), an integer as Long, a number as Double, a
// number in a date or time format as Date, a truth value as Long 0 or 1, a text as String; a
// formula as its last computed value.
#include "platform/vb/variant.h"

#include <QString>

namespace office {

class XlsCellSink {
public:
    virtual ~XlsCellSink() = default;
    // A worksheet begins (in the workbook's order of sheets).
    virtual void sheet(const QString &name) = 0;
    virtual void cell(int row, int col, const vb::Variant &value) = 0;
    // The sheet ends: its extent, rows and columns from 0 to the last one used.
    virtual void sheetEnd(int rows, int cols) = 0;
};

// False when the file is no workbook of these formats, or a damaged one (what was handed on
// before the damage was found is then to be dropped by the caller).
bool readBiffWorkbook(const QString &path, XlsCellSink &sink);

} // namespace office
