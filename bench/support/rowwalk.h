// The rows of a query as each side of a benchmark reads them, every field of every row, into a
// digest of the rows in their order (measure.h): SQLite's own values on the bare side, the
// layer's values on the program's.
#pragma once

#include "measure.h"

#include "platform/db/recordset.h"
#include "platform/vb/variant.h"

#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace benchsupport {

// Every field of the statement's rows into `r`, after them those of earlier statements; a column
// declared DATETIME (or DATE) as a date. `afterRow` is called on every row once its fields are
// taken, the statement still on it.
template <typename AfterRow>
void stepRows(sqlite3_stmt *st, Rows &r, AfterRow afterRow)
{
    const int n = sqlite3_column_count(st);
    std::vector<bool> dates(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const char *decl = sqlite3_column_decltype(st, i);
        dates[size_t(i)] = decl && (std::strncmp(decl, "DATE", 4) == 0);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: r.integer(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: r.number(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT: {
                const unsigned char *t = sqlite3_column_text(st, i);
                const int bytes = sqlite3_column_bytes(st, i);
                if (dates[size_t(i)])
                    r.date(t, bytes);
                else
                    r.text(t, bytes);
                break;
            }
            case SQLITE_NULL: r.null(); break;
            default: r.null(); break;
            }
        }
        r.endRow();
        afterRow();
    }
}

inline void stepRows(sqlite3_stmt *st, Rows &r)
{
    stepRows(st, r, [] {});
}

inline Rows stepRows(sqlite3_stmt *st)
{
    Rows r;
    stepRows(st, r);
    return r;
}

inline Rows bareRows(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const Rows r = stepRows(st);
    sqlite3_finalize(st);
    return r;
}

// One field's value into the digest, as the bare side puts SQLite's.
inline void addValue(Rows &r, const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Boolean: r.integer(v.toLong()); break;
    case vb::VarType::Double:
    case vb::VarType::Currency: r.number(v.toDouble()); break;
    case vb::VarType::String: r.text(v.stringValue()); break;
    case vb::VarType::Date: r.date(v.dateValue().serial); break;
    default: r.null(); break;
    }
}

// Every field of the recordset's rows from the first, in the recordset's order, into `r` after
// the rows already in it.
inline void layerRows(db::Recordset &rs, Rows &r)
{
    const int n = rs.Fields().Count();
    if (rs.EOF() && rs.BOF())
        return;
    rs.MoveFirst();
    while (!rs.EOF()) {
        for (int i = 0; i < n; ++i)
            addValue(r, rs.fieldValue(i));
        r.endRow();
        rs.MoveNext();
    }
}

inline Rows layerRows(db::Recordset &rs)
{
    Rows r;
    layerRows(rs, r);
    return r;
}

} // namespace benchsupport
