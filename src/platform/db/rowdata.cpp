#include "platform/db/rowdata.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/db/adofilter.h"
#include "platform/db/dberror.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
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
// result of a few hundred thousand rows is as much as reading them. Up to 63 MB are kept, about as
// much as the heap keeps at its top.
class FreeBlocks {
public:
    static constexpr size_t kKept = 28;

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

namespace {

// A whole block: its values, then its types.
constexpr size_t kPayloadBytes = CellStore::kBlock * sizeof(uint64_t);
constexpr size_t kBlockBytes = kPayloadBytes + CellStore::kBlock;
constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

CellStore::CellStore() = default;

CellStore::CellStore(const CellStore &o) : CellStore()
{
    reserve(o.size_);
    // A text the other store keeps once for many cells is kept once here too.
    std::unordered_map<uint64_t, const vb::Variant *> texts;
    for (size_t i = 0; i < o.size_; ++i) {
        const uint8_t tag = o.tagAt(i);
        if (tag == uint8_t(vb::VarType::String)) {
            const vb::Variant *&kept = texts[o.payloadAt(i)];
            if (!kept)
                kept = keepText(o.keptValue(i).stringValue());
            pushText(kept);
        } else if (tag == uint8_t(vb::VarType::Object)) {
            push_back(o.value(i));
        } else {
            append(tag, o.payloadAt(i));
        }
    }
}

CellStore::Cell CellStore::encode(const vb::Variant &v)
{
    const uint8_t tag = static_cast<uint8_t>(v.type());
    if (v.isString())
        return {tag, reinterpret_cast<uintptr_t>(keepText(v.stringValue()))};
    if (v.isObject()) {
        objects_.push_back(v);
        return {tag, reinterpret_cast<uintptr_t>(&objects_.back())};
    }
    return {tag, v.rawBits()};
}

CellStore::Block CellStore::allocate(size_t cells)
{
    if (cells < kBlock) {
        char *p = static_cast<char *>(::operator new(cells * (sizeof(uint64_t) + 1)));
        return {reinterpret_cast<uint64_t *>(p), reinterpret_cast<uint8_t *>(p + cells * sizeof(uint64_t))};
    }
    char *base = static_cast<char *>(freeBlocks().take());
    if (!base) {
        // A whole block is mapped on its own, its values on a boundary of a huge page: more than
        // its size mapped, the ends beyond it given back. Only the pages written are taken from
        // the system.
        const size_t mapped = kBlockBytes + kHugePage;
        void *p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        char *start = static_cast<char *>(p);
        base = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1));
        if (base > start)
            munmap(start, size_t(base - start));
        if (base + kBlockBytes < start + mapped)
            munmap(base + kBlockBytes, size_t(start + mapped - (base + kBlockBytes)));
        madvise(base, kPayloadBytes, MADV_HUGEPAGE);
    }
    return {reinterpret_cast<uint64_t *>(base), reinterpret_cast<uint8_t *>(base + kPayloadBytes)};
}

void CellStore::release(Block b, size_t cells)
{
    if (cells < kBlock)
        ::operator delete(b.payload);
    else if (!freeBlocks().keep(b.payload))
        munmap(b.payload, kBlockBytes);
}

void CellStore::reserve(size_t n)
{
    blocks_.reserve((n + kMask) >> kShift);
    if (blocks_.empty() && n > 0) {
        firstCapacity_ = std::min(n, kBlock);
        blocks_.push_back(allocate(firstCapacity_));
        tail_ = 0;
        tailEnd_ = firstCapacity_;
    }
}

void CellStore::resize(size_t n)
{
    while (size_ < n)
        append(0, 0);
    if (n >= size_)
        return;
    const size_t keep = n == 0 ? 0 : ((n - 1) >> kShift) + 1;
    while (blocks_.size() > keep) {
        release(blocks_.back(), blocks_.size() == 1 ? firstCapacity_ : kBlock);
        blocks_.pop_back();
    }
    size_ = n;
    if (blocks_.empty()) {
        firstCapacity_ = 0;
        tail_ = tailEnd_ = 0;
        if (!texts_.empty() || !objects_.empty()) {
            std::deque<vb::Variant>().swap(texts_);
            std::deque<vb::Variant>().swap(objects_);
        }
    } else {
        tail_ = (blocks_.size() - 1) << kShift;
        tailEnd_ = tail_ + (blocks_.size() == 1 ? firstCapacity_ : kBlock);
    }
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
        const Block fresh = allocate(capacity);
        const Block old = blocks_[0];
        std::memcpy(fresh.payload, old.payload, size_ * sizeof(uint64_t));
        std::memcpy(fresh.tags, old.tags, size_);
        release(old, firstCapacity_);
        blocks_[0] = fresh;
        firstCapacity_ = capacity;
        tail_ = 0;
        tailEnd_ = capacity;
        return;
    }
    // A result past its first block is a large one.
    keepHeapForLargeResults();
    blocks_.push_back(allocate(kBlock));
    tail_ = (blocks_.size() - 1) << kShift;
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
            const vb::Variant v = std::as_const(data).at(r, static_cast<size_t>(cols[k]));
            keep = !v.isNull() && !keys[k].isNull() && compareForSort(v, keys[k]) == 0;
        }
        if (!keep)
            continue;
        if (out != r)
            for (size_t c = 0; c < n; ++c)
                data.cells.copyCell(r * n + c, out * n + c);
        ++out;
    }
    data.cells.resize(out * n);
}

} // namespace db
