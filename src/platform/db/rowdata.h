#pragma once
// The rows of a client-side recordset: column definitions and a flat array of cells.
// Backends fill it from a query; the data-shaping provider builds it from rows it computes.
#include "platform/db/ado.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace db {

// Allocates large cell arrays on huge pages where the system offers them: a result of a million
// cells is then mapped with a few hundred page faults instead of tens of thousands.
template <typename T>
struct CellAllocator {
    using value_type = T;
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    CellAllocator() = default;
    template <typename U>
    CellAllocator(const CellAllocator<U> &) {}
    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < 2 * kHuge)
            return std::allocator<T>().allocate(n);
        const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        void *p = std::aligned_alloc(kHuge, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n)
    {
        if (n * sizeof(T) < 2 * kHuge)
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }
    template <typename U>
    bool operator==(const CellAllocator<U> &) const { return true; }
    template <typename U>
    bool operator!=(const CellAllocator<U> &) const { return false; }
};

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
    bool rowidOfQuery = false;  // hidden, read beside a query's rows: a write finds the row by it,
                                // still only while the row holds the values it was read with
};

// A cell whose value is made when it is first read (a chapter of a grouped recordset, whose rows
// are read only when someone asks for them). A recordset that meets one in a cell replaces it by
// the value.
class DeferredValue : public vb::Object {
public:
    virtual vb::Variant resolve() = 0;
};

struct RowData {
    std::vector<ColumnDef> columns;
    std::vector<vb::Variant, CellAllocator<vb::Variant>> cells; // row-major: columns.size() cells per row

    size_t columnCount() const { return columns.size(); }
    size_t rowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
    const vb::Variant &at(size_t row, size_t col) const { return cells[row * columns.size() + col]; }
    vb::Variant &at(size_t row, size_t col) { return cells[row * columns.size() + col]; }
};

// Keeps the rows whose named columns equal the values (texts without regard to case, numbers
// and dates by value, Null equal to nothing).
void keepRowsWhere(RowData &data, const QStringList &columns, const std::vector<vb::Variant> &values);

// A value of the given ADO type as the recordset keeps it, converted with VB's rules
// (a text assigned to a Currency field becomes Currency, and so on). Null and Empty stay.
// Throws vb::Error 13 when the value does not convert.
vb::Variant coerceToFieldType(const vb::Variant &value, int adoType);

// The ADO type of a value of a computed column (Long, Double, Currency, Date, Boolean, text).
int adoTypeOfValue(const vb::Variant &value);

} // namespace db
