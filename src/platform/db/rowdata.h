#pragma once
// The rows of a client-side recordset: column definitions and their cells, row after row.
// Backends fill it from a query; the data-shaping provider builds it from rows it computes.
#include "platform/db/ado.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>


namespace db {

// The cells of a result, in blocks that never move once written: a result read row by row grows
// by whole blocks instead of being copied into a larger array each time it fills. A cell is kept
// in 9 bytes: a byte naming its type and 8 bytes of value (a number, a date, a Currency's count
// of ten-thousandths and a Boolean as they are; a text or an object as the address of its copy
// in the store's own list of texts or objects, where a text read many times is kept once). A
// text or an object is read as the store keeps it; another value is made when its cell is read.
// A block holds 262,144 cells (its values, 2 MB, first, on huge pages where the system offers
// them, then its types); the first block starts at the size asked for, or small, and grows as an
// array does until it is whole, so that a result of a few rows takes little.
class CellStore {
public:
    using value_type = vb::Variant;
    static constexpr size_t kShift = 18;
    static constexpr size_t kBlock = size_t(1) << kShift;
    static constexpr size_t kMask = kBlock - 1;

    // A cell of the store as a place to read and write (what a reference is to a vector).
    class Ref {
    public:
        Ref(CellStore *s, size_t i) : s_(s), i_(i) {}
        Ref(const Ref &) = default;
        operator vb::Variant() const { return s_->value(i_); }
        vb::Variant value() const { return s_->value(i_); }
        vb::VarType type() const { return s_->typeAt(i_); }
        bool isNull() const { return type() == vb::VarType::Null; }
        bool isObject() const { return type() == vb::VarType::Object; }
        bool isEmpty() const { return type() == vb::VarType::Empty; }
        int32_t toLong() const { return value().toLong(); }
        double toDouble() const { return value().toDouble(); }
        QString toString() const { return value().toString(); }
        Ref &operator=(const vb::Variant &v)
        {
            s_->set(i_, v);
            return *this;
        }
        Ref &operator=(const Ref &o)
        {
            if (o.s_ == s_)
                s_->copyCell(o.i_, i_);
            else
                s_->set(i_, o.value());
            return *this;
        }

    private:
        CellStore *s_;
        size_t i_;
    };

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = vb::Variant;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::conditional_t<Const, vb::Variant, Ref>;
        using Store = std::conditional_t<Const, const CellStore, CellStore>;

        Iter() = default;
        Iter(Store *s, size_t i) : s_(s), i_(i) {}
        operator Iter<true>() const { return Iter<true>(s_, i_); }
        reference operator*() const { return (*s_)[i_]; }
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

    CellStore();
    CellStore(const CellStore &o);
    CellStore(CellStore &&o) noexcept : CellStore() { swap(o); }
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
        texts_.swap(o.texts_);
        objects_.swap(o.objects_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    vb::Variant operator[](size_t i) const { return value(i); }
    Ref operator[](size_t i) { return Ref(this, i); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    // The value of a cell, made now.
    vb::Variant value(size_t i) const { return make(tagAt(i), payloadAt(i)); }
    vb::VarType typeAt(size_t i) const { return static_cast<vb::VarType>(tagAt(i)); }
    // The cell as stored: its type and its 8 bytes.
    uint8_t tagAt(size_t i) const { return blocks_[i >> kShift].tags[i & kMask]; }
    uint64_t payloadAt(size_t i) const { return blocks_[i >> kShift].payload[i & kMask]; }

    // Writes a value into a cell. A text or an object replaced stays in the store until it is
    // emptied (edits are few against the cells read).
    void set(size_t i, const vb::Variant &v)
    {
        const Cell c = encode(v);
        Block &b = blocks_[i >> kShift];
        b.tags[i & kMask] = c.tag;
        b.payload[i & kMask] = c.payload;
    }
    // Copies a cell of this store into another of its cells.
    void copyCell(size_t from, size_t to)
    {
        const uint8_t tag = tagAt(from);
        const uint64_t payload = payloadAt(from);
        Block &b = blocks_[to >> kShift];
        b.tags[to & kMask] = tag;
        b.payload[to & kMask] = payload;
    }

    template <typename... Args>
    void emplace_back(Args &&...args)
    {
        push_back(vb::Variant(std::forward<Args>(args)...));
    }
    void push_back(const vb::Variant &v)
    {
        const Cell c = encode(v);
        append(c.tag, c.payload);
    }
    // A text kept in the store, to be given to cells by pushText: a text that repeats from row
    // to row is kept once.
    const vb::Variant *keepText(const QString &s)
    {
        texts_.emplace_back(s);
        return &texts_.back();
    }
    void pushText(const vb::Variant *kept) { append(uint8_t(vb::VarType::String), reinterpret_cast<uintptr_t>(kept)); }
    // A text's or an object's cell holds the address of a value the store keeps whole: such a
    // cell is read without a copy (keptValue) as long as the store keeps its texts.
    static bool isKept(uint8_t tag)
    {
        return tag == uint8_t(vb::VarType::String) || tag == uint8_t(vb::VarType::Object);
    }
    const vb::Variant &keptValue(size_t i) const { return *reinterpret_cast<const vb::Variant *>(payloadAt(i)); }

    // Makes room for n cells in all: the first block of an empty store is made that size (up to
    // a whole block), and the table of blocks is sized for them.
    void reserve(size_t n);
    // Removes the cells from n on, or adds Empty cells up to n.
    void resize(size_t n);
    void clear() { resize(0); }

private:
    struct Block {
        uint64_t *payload;
        uint8_t *tags;
    };
    struct Cell {
        uint8_t tag;
        uint64_t payload;
    };

    static vb::Variant make(uint8_t tag, uint64_t payload)
    {
        if (isKept(tag))
            return *reinterpret_cast<const vb::Variant *>(payload);
        return vb::Variant::fromRawBits(static_cast<vb::VarType>(tag), payload);
    }
    Cell encode(const vb::Variant &v);
    void append(uint8_t tag, uint64_t payload)
    {
        if (size_ == tailEnd_)
            grow();
        Block &b = blocks_.back();
        const size_t k = size_ - tail_;
        b.tags[k] = tag;
        b.payload[k] = payload;
        ++size_;
    }
    // Room for that many cells: a whole block mapped on its own, a smaller one from the heap.
    static Block allocate(size_t cells);
    static void release(Block b, size_t cells);
    // The current block is full: the first block doubles up to a whole block (its cells moved
    // while it is small); past it a new whole block is added.
    void grow();

    std::vector<Block> blocks_;
    size_t size_ = 0;
    size_t firstCapacity_ = 0; // cells the first block holds (kBlock once it is whole)
    size_t tail_ = 0;          // the index of the last block's first cell
    size_t tailEnd_ = 0;       // one past the last cell the blocks hold
    std::deque<vb::Variant> texts_;   // each a String
    std::deque<vb::Variant> objects_; // each an Object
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
    vb::Variant at(size_t row, size_t col) const { return cells[row * columns.size() + col]; }
    CellStore::Ref at(size_t row, size_t col) { return cells[row * columns.size() + col]; }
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
