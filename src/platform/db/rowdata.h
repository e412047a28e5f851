#pragma once
// The rows of a client-side recordset: column definitions and their cells, row after row.
// Backends fill it from a query; the data-shaping provider builds it from rows it computes.
#include "platform/db/ado.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>


namespace db {

// The cells of a result, in blocks that never move once written: a result read row by row grows
// by whole blocks instead of being copied into a larger array each time it fills (which moved
// every cell read so far and held the old and the new array at once). A block holds 65,536 cells
// (2 MB, mapped on its own; past the first, laid on huge pages where the system offers them, so
// that a million cells are mapped with a few page faults). The first block starts at the size
// asked for, or small, and grows as an array does until it is whole, so that a result of a few
// rows takes little.
class CellStore {
public:
    using value_type = vb::Variant;
    static constexpr size_t kShift = 16;
    static constexpr size_t kBlock = size_t(1) << kShift;
    static constexpr size_t kMask = kBlock - 1;

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = vb::Variant;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const vb::Variant *, vb::Variant *>;
        using reference = std::conditional_t<Const, const vb::Variant &, vb::Variant &>;
        using Store = std::conditional_t<Const, const CellStore, CellStore>;

        Iter() = default;
        Iter(Store *s, size_t i) : s_(s), i_(i) {}
        operator Iter<true>() const { return Iter<true>(s_, i_); }
        reference operator*() const { return (*s_)[i_]; }
        pointer operator->() const { return &(*s_)[i_]; }
        reference operator[](difference_type k) const { return (*s_)[i_ + k]; }
        Iter &operator++() { ++i_; return *this; }
        Iter operator++(int) { Iter t = *this; ++i_; return t; }
        Iter &operator--() { --i_; return *this; }
        Iter operator--(int) { Iter t = *this; --i_; return t; }
        Iter &operator+=(difference_type k) { i_ += k; return *this; }
        Iter &operator-=(difference_type k) { i_ -= k; return *this; }
        friend Iter operator+(Iter a, difference_type k) { return a += k; }
        friend Iter operator+(difference_type k, Iter a) { return a += k; }
        friend Iter operator-(Iter a, difference_type k) { return a -= k; }
        friend difference_type operator-(const Iter &a, const Iter &b)
        {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iter &a, const Iter &b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iter &a, const Iter &b) { return a.i_ <=> b.i_; }

    private:
        Store *s_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    CellStore() = default;
    CellStore(const CellStore &o)
    {
        reserve(o.size_);
        for (size_t i = 0; i < o.size_; ++i)
            push_back(o[i]);
    }
    CellStore(CellStore &&o) noexcept { swap(o); }
    CellStore &operator=(CellStore o) noexcept
    {
        swap(o);
        return *this;
    }
    ~CellStore() { clear(); }
    void swap(CellStore &o) noexcept
    {
        blocks_.swap(o.blocks_);
        std::swap(size_, o.size_);
        std::swap(firstCapacity_, o.firstCapacity_);
        std::swap(tail_, o.tail_);
        std::swap(tailEnd_, o.tailEnd_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    vb::Variant &operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const vb::Variant &operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    template <typename... Args>
    vb::Variant &emplace_back(Args &&...args)
    {
        if (tail_ == tailEnd_)
            grow();
        vb::Variant *slot = new (tail_) vb::Variant(std::forward<Args>(args)...);
        ++tail_;
        ++size_;
        return *slot;
    }
    void push_back(const vb::Variant &v) { emplace_back(v); }
    void push_back(vb::Variant &&v) { emplace_back(std::move(v)); }

    // Makes room for n cells in all: the first block of an empty store is made that size (up to
    // a whole block), and the table of blocks is sized for them.
    void reserve(size_t n)
    {
        blocks_.reserve((n + kMask) >> kShift);
        if (blocks_.empty() && n > 0) {
            firstCapacity_ = std::min(n, kBlock);
            blocks_.push_back(allocate(firstCapacity_));
            tail_ = blocks_[0];
            tailEnd_ = tail_ + firstCapacity_;
        }
    }
    // Removes the cells from n on, or adds Empty cells up to n.
    void resize(size_t n)
    {
        while (size_ < n)
            emplace_back();
        if (n >= size_)
            return;
        for (size_t i = n; i < size_; ++i)
            (*this)[i].~Variant();
        const size_t keep = n == 0 ? 0 : ((n - 1) >> kShift) + 1;
        while (blocks_.size() > keep) {
            release(blocks_.back(), blocks_.size() == 1 ? firstCapacity_ : kBlock);
            blocks_.pop_back();
        }
        size_ = n;
        if (blocks_.empty()) {
            firstCapacity_ = 0;
            tail_ = tailEnd_ = nullptr;
        } else {
            vb::Variant *last = blocks_.back();
            tail_ = last + (((n - 1) & kMask) + 1);
            tailEnd_ = last + (blocks_.size() == 1 ? firstCapacity_ : kBlock);
        }
    }
    void clear() { resize(0); }

private:
    // Room for that many cells: a whole block mapped on its own, a smaller one from the heap.
    static vb::Variant *allocate(size_t cells);
    static void release(vb::Variant *p, size_t cells);
    // The current block is full: the first block doubles up to a whole block (its cells moved
    // while it is small); past it a new whole block is added.
    void grow();

    std::vector<vb::Variant *> blocks_;
    size_t size_ = 0;
    size_t firstCapacity_ = 0;     // cells the first block holds (kBlock once it is whole)
    vb::Variant *tail_ = nullptr;  // where the next cell goes
    vb::Variant *tailEnd_ = nullptr; // the end of the last block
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
    CellStore cells; // row-major: columns.size() cells per row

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
