#include "platform/db/rowdata.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/db/adofilter.h"
#include "platform/db/dberror.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

namespace db {

namespace {

// A large result makes a text of every distinct value it reads (a few hundred thousand small
// allocations on the heap). glibc gives the heap's free top back to the system beyond 128 KB
// until it has seen large blocks freed, and takes fresh pages (cleared by the kernel) when the next
// result grows the heap again: the second read of a large result then costs twice the first.
// From the first large result on, the heap keeps what glibc's own adjustment reaches once large
// arrays have come and gone (returned beyond 64 MB at its top; arrays from 32 MB on mapped apart).
void keepHeapForLargeResults()
{
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)once;
}

// Whole blocks given back by results that were closed, kept for the next large result: a fresh
// mapping costs a page fault and a page cleared by the kernel for every page written, which for a
// result of a few hundred thousand rows is as much as reading them. Up to 64 MB are kept, as much
// as the heap keeps at its top.
class FreeBlocks {
public:
    static constexpr size_t kKept = 32;

    void *take()
    {
        std::lock_guard lock(mutex_);
        if (blocks_.empty())
            return nullptr;
        void *p = blocks_.back();
        blocks_.pop_back();
        return p;
    }
    bool keep(void *p)
    {
        std::lock_guard lock(mutex_);
        if (blocks_.size() >= kKept)
            return false;
        if (blocks_.capacity() == 0)
            blocks_.reserve(kKept);
        blocks_.push_back(p);
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<void *> blocks_;
};

FreeBlocks &freeBlocks()
{
    static FreeBlocks *blocks = new FreeBlocks; // never destroyed: results may outlive statics
    return *blocks;
}

} // namespace

vb::Variant *CellStore::allocate(size_t cells)
{
    if (cells < kBlock)
        return static_cast<vb::Variant *>(::operator new(cells * sizeof(vb::Variant)));
    if (void *kept = freeBlocks().take())
        return static_cast<vb::Variant *>(kept);
    // A whole block is mapped on its own, on a boundary of its size (what huge pages need):
    // twice its size mapped, the ends beyond the boundary given back. Only the pages written are
    // taken from the system.
    constexpr size_t bytes = kBlock * sizeof(vb::Variant);
    void *p = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    char *start = static_cast<char *>(p);
    char *aligned = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + bytes - 1) & ~(uintptr_t(bytes) - 1));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (aligned + bytes < start + 2 * bytes)
        munmap(aligned + bytes, size_t(start + 2 * bytes - (aligned + bytes)));
    return reinterpret_cast<vb::Variant *>(aligned);
}

void CellStore::release(vb::Variant *p, size_t cells)
{
    if (cells < kBlock)
        ::operator delete(p);
    else if (!freeBlocks().keep(p))
        munmap(p, kBlock * sizeof(vb::Variant));
}

void CellStore::grow()
{
    if (blocks_.empty()) {
        reserve(16);
        return;
    }
    if (blocks_.size() == 1 && firstCapacity_ < kBlock) {
        // Small results double on the heap; past a thousand cells the first block is made whole
        // (mapped, no larger array taken from the heap on the way).
        constexpr size_t kSmall = 1024;
        const size_t capacity = firstCapacity_ < kSmall ? std::min(firstCapacity_ * 2, kSmall) : kBlock;
        vb::Variant *fresh = allocate(capacity);
        vb::Variant *old = blocks_[0];
        for (size_t i = 0; i < size_; ++i) {
            new (fresh + i) vb::Variant(std::move(old[i]));
            old[i].~Variant();
        }
        release(old, firstCapacity_);
        blocks_[0] = fresh;
        firstCapacity_ = capacity;
        tail_ = fresh + size_;
        tailEnd_ = fresh + capacity;
        return;
    }
    // A result past its first block is a large one: its further blocks go on huge pages where
    // the system offers them (a few page faults for a million cells instead of thousands).
    keepHeapForLargeResults();
    blocks_.push_back(allocate(kBlock));
    madvise(blocks_.back(), kBlock * sizeof(vb::Variant), MADV_HUGEPAGE);
    tail_ = blocks_.back();
    tailEnd_ = tail_ + kBlock;
}

vb::Variant coerceToFieldType(const vb::Variant &value, int adoType)
{
    if (value.isNull() || value.isEmpty() || value.isObject())
        return value;
    switch (adoType) {
    case adVarWChar: case adLongVarWChar: case adChar: case adWChar: case adVarChar:
    case adLongVarChar: case adBSTR:
        return value.isString() ? value : vb::Variant(value.toString());
    case adCurrency:
        return value.type() == vb::VarType::Currency ? value : vb::Variant(value.toCurrency());
    case adDate: case adDBDate: case adDBTimeStamp:
        return value.type() == vb::VarType::Date ? value : vb::Variant(value.toDate());
    case adBoolean:
        return value.type() == vb::VarType::Boolean ? value : vb::Variant(value.toBool());
    case adSmallInt: case adTinyInt: case adUnsignedTinyInt:
        return vb::Variant::integer(value.toInteger());
    case adInteger:
        return vb::Variant::lng(value.toLong());
    case adSingle: case adDouble: case adNumeric: case adDecimal:
        return vb::Variant(value.toDouble());
    case adBigInt:
        return vb::Variant(value.toDouble());
    default:
        return value;
    }
}

int adoTypeOfValue(const vb::Variant &value)
{
    switch (value.type()) {
    case vb::VarType::Integer: return adSmallInt;
    case vb::VarType::Long: return adInteger;
    case vb::VarType::Double: return adDouble;
    case vb::VarType::Currency: return adCurrency;
    case vb::VarType::Date: return adDate;
    case vb::VarType::Boolean: return adBoolean;
    case vb::VarType::Object: return adChapter;
    default: return adVarWChar;
    }
}

} // namespace db

namespace db {

void keepRowsWhere(RowData &data, const QStringList &columns, const std::vector<vb::Variant> &values)
{
    std::vector<int> cols;
    std::vector<vb::Variant> keys;
    for (int i = 0; i < columns.size() && static_cast<size_t>(i) < values.size(); ++i) {
        int found = -1;
        for (size_t c = 0; c < data.columns.size() && found < 0; ++c)
            if (!data.columns[c].hidden && data.columns[c].name.compare(columns[i], Qt::CaseInsensitive) == 0)
                found = static_cast<int>(c);
        if (found < 0)
            raiseError(adoerr::ItemNotFound, QStringLiteral("db.Recordset"), QStringLiteral("Polja %1 ni v tabeli.").arg(columns[i]));
        cols.push_back(found);
        keys.push_back(coerceToFieldType(values[static_cast<size_t>(i)], data.columns[found].type));
    }
    const size_t n = data.columnCount();
    size_t out = 0;
    for (size_t r = 0; r < data.rowCount(); ++r) {
        bool keep = true;
        for (size_t k = 0; k < cols.size() && keep; ++k) {
            const vb::Variant &v = data.at(r, static_cast<size_t>(cols[k]));
            keep = !v.isNull() && !keys[k].isNull() && compareForSort(v, keys[k]) == 0;
        }
        if (!keep)
            continue;
        if (out != r)
            std::move(data.cells.begin() + r * n, data.cells.begin() + (r + 1) * n, data.cells.begin() + out * n);
        ++out;
    }
    data.cells.resize(out * n);
}

} // namespace db
