#include "platform/db/readaheadvfs.h"

#include <QFile>

#include <sqlite3.h>

#include <sys/vfs.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace db {

namespace {

// How much is read ahead adapts to how much of it the reading used: from 8 KiB to 128 KiB, or
// nothing (a reading here and there) until pages are read one right after the other again.
constexpr int kLeastBytes = 8 * 1024;
constexpr int kBlockBytes = 128 * 1024;
constexpr int kBlocks = 4;

struct Block {
    sqlite3_int64 offset = 0;
    int length = 0; // 0: holds nothing
    int served = 0; // bytes given out of it
    unsigned used = 0;
    char *data = nullptr;
};

// Our part of an open file; SQLite's own file of the file system below follows it in the same
// allocation.
struct File {
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file *below = nullptr;
    bool readsAhead = false; // a main database file not in write-ahead-log mode
    bool mayMap = false;     // a main database file on a disk of this computer
    std::vector<std::uint64_t> readBefore; // the pages this connection has read, a bit each
    int readAgain = 0;       // pages asked for once more, until the map is taken
    bool mapping = false;    // pages come from the map
    int lock = SQLITE_LOCK_NONE;
    sqlite3_int64 lastEnd = -1; // where the last read as asked ended
    int ahead = 16 * 1024;      // how much the next block reads; 0: none
    int adjacent = 0;           // reads in a row, each where the one before ended
    unsigned clock = 0;
    Block blocks[kBlocks];

    void forget()
    {
        for (Block &b : blocks)
            b.length = 0;
        lastEnd = -1;
    }
};

sqlite3_vfs *g_below = nullptr;

constexpr int ourSize() { return int((sizeof(File) + 7) & ~size_t(7)); }

File *ours(sqlite3_file *f) { return reinterpret_cast<File *>(f); }
sqlite3_file *below(sqlite3_file *f) { return ours(f)->below; }

int closeFile(sqlite3_file *f)
{
    File *p = ours(f);
    const int rc = p->below->pMethods ? p->below->pMethods->xClose(p->below) : SQLITE_OK;
    for (Block &b : p->blocks)
        sqlite3_free(b.data);
    p->~File();
    return rc;
}

// A block answering [offset, offset + amount), or null.
Block *holding(File *p, sqlite3_int64 offset, int amount)
{
    for (Block &b : p->blocks)
        if (b.length > 0 && offset >= b.offset && offset + amount <= b.offset + b.length)
            return &b;
    return nullptr;
}

// Whether a read at `offset` continues the file close after what was read last, or after a block.
bool continuesForward(const File *p, sqlite3_int64 offset)
{
    const auto near = [p, offset](sqlite3_int64 end) { return end >= 0 && offset >= end && offset - end < p->ahead; };
    if (near(p->lastEnd))
        return true;
    return std::any_of(std::begin(p->blocks), std::end(p->blocks),
                       [&](const Block &b) { return b.length > 0 && near(b.offset + b.length); });
}

int readFile(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    File *p = ours(f);
    sqlite3_file *down = p->below;
    const auto asAsked = [&] { return down->pMethods->xRead(down, buffer, amount, offset); };
    // Within a write transaction every write would let the blocks go again: read as asked.
    if (!p->readsAhead || amount > kBlockBytes / 4 || p->lock >= SQLITE_LOCK_RESERVED)
        return asAsked();
    if (Block *b = holding(p, offset, amount)) {
        std::memcpy(buffer, b->data + (offset - b->offset), size_t(amount));
        b->served += amount;
        b->used = ++p->clock;
        p->lastEnd = offset + amount;
        return SQLITE_OK;
    }
    const bool forward = continuesForward(p, offset);
    if (p->ahead == 0) {
        p->adjacent = offset == p->lastEnd ? p->adjacent + 1 : 0;
        if (p->adjacent >= 4)
            p->ahead = 2 * kLeastBytes;
    }
    p->lastEnd = offset + amount;
    if (!forward)
        return asAsked();
    Block *b = std::min_element(std::begin(p->blocks), std::end(p->blocks),
                                [](const Block &x, const Block &y) { return x.used < y.used; });
    // The block let go tells how much of a block the reading uses: read more ahead where it used
    // most of it, less where it used little.
    if (b->length > 0) {
        if (4 * b->served >= 3 * b->length)
            p->ahead = std::min(2 * p->ahead, kBlockBytes);
        else if (2 * b->served < b->length)
            p->ahead = p->ahead > kLeastBytes ? p->ahead / 2 : 0;
    }
    if (p->ahead == 0) // read here and there: no block
        return asAsked();
    if (!b->data)
        b->data = static_cast<char *>(sqlite3_malloc(kBlockBytes));
    b->length = 0;
    if (!b->data)
        return asAsked();
    const int want = std::max(p->ahead, amount);
    int rc = down->pMethods->xRead(down, b->data, want, offset);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // The file ends within the block: what it holds is what lies before its end.
        sqlite3_int64 size = 0;
        if (down->pMethods->xFileSize(down, &size) == SQLITE_OK && size > offset)
            b->length = int(std::min<sqlite3_int64>(want, size - offset));
        rc = SQLITE_OK;
    } else if (rc == SQLITE_OK) {
        b->length = want;
    }
    if (rc != SQLITE_OK || amount > b->length) {
        // An error, or a read past the end: the file system below answers as it does.
        b->length = 0;
        return asAsked();
    }
    b->offset = offset;
    b->served = amount;
    b->used = ++p->clock;
    std::memcpy(buffer, b->data, size_t(amount));
    return SQLITE_OK;
}

int writeFile(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    ours(f)->forget();
    return below(f)->pMethods->xWrite(below(f), buffer, amount, offset);
}

int truncateFile(sqlite3_file *f, sqlite3_int64 size)
{
    ours(f)->forget();
    return below(f)->pMethods->xTruncate(below(f), size);
}

int syncFile(sqlite3_file *f, int flags) { return below(f)->pMethods->xSync(below(f), flags); }
int fileSize(sqlite3_file *f, sqlite3_int64 *size) { return below(f)->pMethods->xFileSize(below(f), size); }

int lockFile(sqlite3_file *f, int level)
{
    File *p = ours(f);
    // A new lock for reading: another connection may have written since the last one ended.
    if (p->lock == SQLITE_LOCK_NONE)
        p->forget();
    const int rc = p->below->pMethods->xLock(p->below, level);
    if (rc == SQLITE_OK)
        p->lock = level;
    return rc;
}

int unlockFile(sqlite3_file *f, int level)
{
    File *p = ours(f);
    const int rc = p->below->pMethods->xUnlock(p->below, level);
    if (rc == SQLITE_OK)
        p->lock = level;
    if (level == SQLITE_LOCK_NONE)
        p->forget();
    return rc;
}

int checkReservedLock(sqlite3_file *f, int *out) { return below(f)->pMethods->xCheckReservedLock(below(f), out); }

int fileControl(sqlite3_file *f, int op, void *arg)
{
    File *p = ours(f);
    p->forget();
    if (op == SQLITE_FCNTL_MMAP_SIZE && !p->mayMap && arg) {
        // No map for a file elsewhere: SQLite then reads its pages as without one.
        sqlite3_int64 none = 0;
        const int rc = p->below->pMethods->xFileControl(p->below, op, &none);
        *static_cast<sqlite3_int64 *>(arg) = none;
        return rc;
    }
    return p->below->pMethods->xFileControl(p->below, op, arg);
}

int sectorSize(sqlite3_file *f) { return below(f)->pMethods->xSectorSize(below(f)); }
int deviceCharacteristics(sqlite3_file *f) { return below(f)->pMethods->xDeviceCharacteristics(below(f)); }

int shmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    // Write-ahead-log mode: the lock for reading lasts across transactions, so nothing read
    // ahead could be told apart from a page another connection has written since.
    File *p = ours(f);
    p->readsAhead = false;
    p->forget();
    return p->below->pMethods->xShmMap(p->below, region, size, extend, out);
}

int shmLock(sqlite3_file *f, int offset, int n, int flags) { return below(f)->pMethods->xShmLock(below(f), offset, n, flags); }
void shmBarrier(sqlite3_file *f) { below(f)->pMethods->xShmBarrier(below(f)); }
int shmUnmap(sqlite3_file *f, int deleteFlag) { return below(f)->pMethods->xShmUnmap(below(f), deleteFlag); }

// How many pages a connection reads again before it reads through the memory map.
constexpr int kMapAfterReadingAgain = 2048;

int fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    // Once a file is mapped, SQLite copies every page it reads from the map, and on this machine
    // the first touch of each page of a new map costs several reads of that page: a connection
    // that reads its pages once (a report's pass on a connection of its own, a list of codes)
    // would pay that for nothing. So pages are read as any page (ahead of the pages after them)
    // until the connection has read enough pages again to show that it lives on reading them;
    // from then on the map serves it.
    File *p = ours(f);
    *out = nullptr;
    if (!p->mayMap)
        return SQLITE_OK;
    if (!p->mapping && amount > 0 && offset >= 0) {
        const auto page = std::uint64_t(offset) / std::uint64_t(amount);
        const std::size_t word = std::size_t(page / 64);
        const std::uint64_t bit = std::uint64_t(1) << (page % 64);
        if (word >= p->readBefore.size())
            p->readBefore.resize(word + 1);
        if ((p->readBefore[word] & bit) == 0) {
            p->readBefore[word] |= bit;
            return SQLITE_OK;
        }
        if (++p->readAgain < kMapAfterReadingAgain)
            return SQLITE_OK;
        p->mapping = true;
        p->readBefore = {};
    }
    return p->below->pMethods->xFetch(p->below, offset, amount, out);
}

int unfetch(sqlite3_file *f, sqlite3_int64 offset, void *page) { return below(f)->pMethods->xUnfetch(below(f), offset, page); }

const sqlite3_io_methods kMethods = {
    3,           closeFile,    readFile, writeFile, truncateFile, syncFile,  fileSize,
    lockFile,    unlockFile,   checkReservedLock,   fileControl,  sectorSize, deviceCharacteristics,
    shmMap,      shmLock,      shmBarrier,          shmUnmap,     fetch,      unfetch,
};

// Whether a file just opened is a journal that SQLite opened to begin a write and got for reading
// only: one left by a program of another account that ended before its write reached the
// database, in a folder that does not keep files in the users' group. SQLite holds the
// database's write lock at that moment and overwrites whatever journal is there (one that had to
// be played back was played back, or refused, before); read-only, every write would fail.
bool staleJournalReadOnly(int flags, int opened)
{
    const int beginsWrite = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    return (flags & beginsWrite) == beginsWrite && (opened & SQLITE_OPEN_READONLY) != 0;
}

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *p = new (f) File{};
    p->base.pMethods = nullptr;
    p->below = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + ourSize());
    int opened = 0;
    int rc = g_below->xOpen(g_below, name, p->below, flags, &opened);
    if (rc == SQLITE_OK && p->below->pMethods && staleJournalReadOnly(flags, opened)) {
        // Replaced by a journal of this account, as SQLite replaces its own.
        p->below->pMethods->xClose(p->below);
        g_below->xDelete(g_below, name, 0);
        rc = g_below->xOpen(g_below, name, p->below, flags, &opened);
    }
    if (outFlags)
        *outFlags = opened;
    // The methods of the file system below must all be there to be passed on.
    if (rc != SQLITE_OK || !p->below->pMethods || p->below->pMethods->iVersion < 3) {
        if (p->below->pMethods)
            p->below->pMethods->xClose(p->below);
        p->~File();
        f->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    p->readsAhead = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    p->mayMap = p->readsAhead && name && onLocalDisk(QString::fromUtf8(name));
    p->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int deleteFile(sqlite3_vfs *, const char *name, int syncDir) { return g_below->xDelete(g_below, name, syncDir); }
int access(sqlite3_vfs *, const char *name, int flags, int *out) { return g_below->xAccess(g_below, name, flags, out); }
int fullPathname(sqlite3_vfs *, const char *name, int n, char *out) { return g_below->xFullPathname(g_below, name, n, out); }
void *dlOpen(sqlite3_vfs *, const char *name) { return g_below->xDlOpen(g_below, name); }
void dlError(sqlite3_vfs *, int n, char *out) { g_below->xDlError(g_below, n, out); }
void (*dlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) { return g_below->xDlSym(g_below, handle, symbol); }
void dlClose(sqlite3_vfs *, void *handle) { g_below->xDlClose(g_below, handle); }
int randomness(sqlite3_vfs *, int n, char *out) { return g_below->xRandomness(g_below, n, out); }
int sleepFor(sqlite3_vfs *, int micro) { return g_below->xSleep(g_below, micro); }
int currentTime(sqlite3_vfs *, double *out) { return g_below->xCurrentTime(g_below, out); }
int lastError(sqlite3_vfs *, int n, char *out) { return g_below->xGetLastError(g_below, n, out); }
int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return g_below->xCurrentTimeInt64(g_below, out); }
int setSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return g_below->xSetSystemCall(g_below, name, call);
}
sqlite3_syscall_ptr getSystemCall(sqlite3_vfs *, const char *name) { return g_below->xGetSystemCall(g_below, name); }
const char *nextSystemCall(sqlite3_vfs *, const char *name) { return g_below->xNextSystemCall(g_below, name); }

const char *registerVfs()
{
    static sqlite3_vfs vfs;
    sqlite3_initialize();
    g_below = sqlite3_vfs_find(nullptr);
    if (!g_below || g_below->iVersion < 3)
        return nullptr; // SQLite's own then
    vfs = sqlite3_vfs{3,          ourSize() + g_below->szOsFile,
                      g_below->mxPathname, nullptr,
                      "zev-readahead",     nullptr,
                      openFile,            deleteFile,
                      access,              fullPathname,
                      dlOpen,              dlError,
                      dlSym,               dlClose,
                      randomness,          sleepFor,
                      currentTime,         lastError,
                      currentTimeInt64,    setSystemCall,
                      getSystemCall,       nextSystemCall};
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        return nullptr;
    return vfs.zName;
}

} // namespace

bool onLocalDisk(const QString &file)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(file).constData(), &fs) != 0)
        return false;
    // The file systems of local disks and of memory; network shares (NFS, SMB), user-space and
    // cluster file systems and anything unknown are not.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0xF2F52010: // F2FS
    case 0x2FC12FC1: // ZFS
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x794C7630: // overlayfs
    case 0x52654973: // ReiserFS
    case 0x3153464A: // JFS
    case 0xCA451A4E: // bcachefs
        return true;
    default:
        return false;
    }
}

const char *readAheadVfsName()
{
    static const char *const name = registerVfs();
    return name;
}

QByteArray readFileStart(const QString &file, int length)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(readAheadVfsName());
    if (!vfs || length <= 0)
        return {};
    // A database file's name as SQLite hands it to its file system (with room for parameters).
    const QByteArray path = file.toUtf8();
    const char *name = sqlite3_create_filename(path.constData(), "", "", 0, nullptr);
    auto *f = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    QByteArray out;
    if (name && f) {
        std::memset(f, 0, size_t(vfs->szOsFile));
        int flags = 0;
        if (vfs->xOpen(vfs, name, f, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) == SQLITE_OK) {
            sqlite3_int64 size = 0;
            if (f->pMethods->xFileSize(f, &size) == SQLITE_OK && size > 0) {
                out.resize(qsizetype(std::min<sqlite3_int64>(size, length)));
                if (f->pMethods->xRead(f, out.data(), int(out.size()), 0) != SQLITE_OK)
                    out.clear();
            }
        }
        if (f->pMethods)
            f->pMethods->xClose(f);
    }
    sqlite3_free(f);
    sqlite3_free_filename(name);
    return out;
}

} // namespace db
