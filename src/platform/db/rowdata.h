#pragma once
// The rows of a client-side recordset: column definitions and a flat array of cells.
// Backends fill it from a query; the data-shaping provider builds it from rows it computes.
#include "platform/db/ado.h"
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace db {

// One column of a result: what the recordset shows as a Field, and where it comes from so
// that an edit can be written back.
struct ColumnDef {
    QString name;
    int type = adVarWChar;      // ADO type number
    long definedSize = 0;       // text columns: the declared length; others: the value's size
    QString baseSchema;         // database the column lives in ("main", an attached alias)
    QString baseTable;          // table the column comes from; empty for an expression
    QString baseColumn;         // the column's own name in that table
    bool key = false;           // part of the base table's primary key
    bool autoIncrement = false; // filled by the database on insert
    bool nullable = true;
    bool hidden = false;        // the row identity (rowid) of baseTable, fetched for writing back
};

struct RowData {
    std::vector<ColumnDef> columns;
    std::vector<vb::Variant> cells; // row-major: columns.size() cells per row

    size_t columnCount() const { return columns.size(); }
    size_t rowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
    const vb::Variant &at(size_t row, size_t col) const { return cells[row * columns.size() + col]; }
    vb::Variant &at(size_t row, size_t col) { return cells[row * columns.size() + col]; }
};

// A value of the given ADO type as the recordset keeps it, converted with VB's rules
// (a text assigned to a Currency field becomes Currency, and so on). Null and Empty stay.
// Throws vb::Error 13 when the value does not convert.
vb::Variant coerceToFieldType(const vb::Variant &value, int adoType);

// The ADO type of a value of a computed column (Long, Double, Currency, Date, Boolean, text).
int adoTypeOfValue(const vb::Variant &value);

} // namespace db
