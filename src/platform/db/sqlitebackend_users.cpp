// The users of a database file: the registry of the files this process has open, the lock
// file that tells the processes using a file apart, and ExclusiveFileUse.
#include "platform/db/sqlitebackend_p.h"

#include "platform/db/dberror.h"
#include "platform/vb/files.h"
#include "platform/vb/recordlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace sqliteimpl {

// The registry outlives every connection: a connection held in a global of the program is
// closed after the function-local statics of this file are gone, so these are never destroyed.
QMutex &registryMutex()
{
    static QMutex *m = new QMutex;
    return *m;
}

QHash<QString, FileState> &registry()
{
    static auto *r = new QHash<QString, FileState>;
    return *r;
}

namespace {
QString realPath(const QString &file)
{
    const QFileInfo fi(file);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}
} // namespace

QString registryKey(const QString &file)
{
    // The file, not its name: every path of it (a symbolic link, a hard link, a bind mount) is
    // one file to the registry, as it is one to SQLite's locks.
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        return QStringLiteral("inode:%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
    return realPath(file);
}

// ---- the users of a database file, across processes ---------------------------------------
// Every process that has a database open holds a shared lock on a lock file beside it (X.MDB:
// X.LDB, as the Jet engine names its own); an operation that replaces the file (compaction, an
// upgrade) holds it exclusively, which succeeds only while no other process has the database
// open, and keeps others from opening it meanwhile. The locks are the file system's record
// locks, which go with the process: a killed process leaves no lock behind. The last user to
// close removes the file.
//
// Several system accounts may share the folder: the lock file gets the database file's
// permissions (and group), so every account that may write the database may write-lock it. A
// lock file that this account cannot write (made by an older version, or with other
// permissions) is still read-locked by a user, and an exclusive use looks through a read-only
// descriptor for the locks of others; as it cannot keep newcomers out of such a file, it is
// refused rather than run unguarded.

QString userLockFile(const QString &databaseFile)
{
    const QFileInfo fi(realPath(databaseFile));
    const QString suffix = fi.suffix();
    if (suffix.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0)
        return fi.absoluteDir().filePath(fi.completeBaseName()
                                         + (suffix == suffix.toLower() ? QStringLiteral(".ldb") : QStringLiteral(".LDB")));
    return fi.absoluteFilePath() + QStringLiteral(".ldb");
}

UserLock takeUserLock(const QString &lockFile, const QString &databaseFile, bool exclusive, int &fd, int &error)
{
    const QByteArray path = QFile::encodeName(lockFile);
    error = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        int f = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        const int openError = f < 0 ? errno : 0;
        if (openError == ENOENT) {
            f = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (f < 0 && errno == EEXIST)
                continue; // made by another user this moment
            if (f < 0) {
                error = errno;
                return UserLock::NoFolder; // a folder where this account cannot make it
            }
            vb::giveModeOf(f, databaseFile);
        }
        bool readOnly = false;
        if (f < 0) {
            // There, but not writable for this account: a read lock needs no more.
            f = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (f < 0 && errno == ENOENT)
                continue; // removed by its last user meanwhile
            if (f < 0) {
                error = openError;
                return UserLock::NoFolder;
            }
            readOnly = true;
        }
        if (readOnly && exclusive) {
            // A read-only descriptor cannot hold the file exclusively; it can see whether anyone
            // else holds it.
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            probe.l_start = 0;
            probe.l_len = 1;
            const bool probed = ::fcntl(f, F_GETLK, &probe) == 0;
            error = errno;
            ::close(f);
            if (!probed)
                return UserLock::NoLocks;
            return probe.l_type != F_UNLCK ? UserLock::Busy : UserLock::NotWritable;
        }
        if (!vb::lockFirstByte(f, exclusive ? F_WRLCK : F_RDLCK)) {
            const int e = errno;
            ::close(f);
            if (e != EAGAIN && e != EACCES) {
                error = e;
                return UserLock::NoLocks; // a file system without record locks
            }
            if (exclusive)
                return UserLock::Busy;
            // Held exclusively: by a compaction (busy), or for a moment by the last user
            // removing the file. Try again for a second.
            ::usleep(20000);
            continue;
        }
        struct stat opened {}, named {};
        if (::fstat(f, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino) {
            fd = f;
            return UserLock::Taken;
        }
        ::close(f); // removed by the last user meanwhile: take the new file
    }
    return UserLock::Busy;
}

// Gives the lock up; removes the file when no other process holds it.
void releaseUserLock(const QString &lockFile, int fd)
{
    if (fd < 0)
        return;
    if (vb::lockFirstByte(fd, F_WRLCK))
        ::unlink(QFile::encodeName(lockFile).constData());
    ::close(fd);
}

namespace {
// One byte past SQLite's lock bytes (from 0x40000000, 512 of them): no SQLite client locks it.
constexpr off_t kUsersByte = 0x40000000 + 0x400;

bool fileLock(int fd, short type, int command)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kUsersByte;
    fl.l_len = 1;
    return ::fcntl(fd, command, &fl) == 0;
}
} // namespace

UserLock takeFileLock(const QString &databaseFile, bool exclusive, int &fd)
{
    fd = -1;
    const QByteArray path = QFile::encodeName(databaseFile);
    int f = ::open(path.constData(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (f < 0 && exclusive) {
        // May not be written by this account: it can still see whether anyone uses the file.
        f = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (f < 0)
            return UserLock::NoFolder;
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = kUsersByte;
        probe.l_len = 1;
        const bool probed = ::fcntl(f, F_OFD_GETLK, &probe) == 0;
        ::close(f);
        if (!probed)
            return UserLock::NoLocks;
        return probe.l_type != F_UNLCK ? UserLock::Busy : UserLock::NotWritable;
    }
    if (f < 0)
        return UserLock::NoFolder;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (fileLock(f, exclusive ? F_WRLCK : F_RDLCK, F_OFD_SETLK)) {
            fd = f;
            return UserLock::Taken;
        }
        const int e = errno;
        if (e != EAGAIN && e != EACCES) {
            ::close(f);
            return UserLock::NoLocks;
        }
        if (exclusive)
            break;
        ::usleep(20000); // held exclusively: by a compaction, or for a moment by one looking
    }
    ::close(f);
    return UserLock::Busy;
}

void releaseFileLock(int fd)
{
    if (fd >= 0)
        ::close(fd);
}


void joinUsers(const QString &key, const QString &file, bool exclusive)
{
    QMutexLocker lock(&registryMutex());
    const QString shown = QDir::toNativeSeparators(file);
    const FileState st = registry().value(key);
    if (st.exclusive)
        raiseError(dberr::InUseExclusive, kSource, QStringLiteral("Podatkovna baza %1 je odprta izključno v drugi povezavi.").arg(shown));
    if (exclusive && st.count > 0)
        raiseError(dberr::InUseExclusive, kSource,
                   QStringLiteral("Podatkovne baze %1 ni mogoče odpreti izključno, ker je že odprta.").arg(shown));
    // The first use of this process joins the users of the file (an exclusive one alone); while
    // this process holds the file for an ExclusiveFileUse it is one already.
    if (st.count == 0 && !st.useHeld) {
        int fd = -1, error = 0, fileFd = -1;
        auto busy = [&] {
            raiseError(dberr::InUseExclusive, kSource,
                       exclusive ? QStringLiteral("Podatkovne baze %1 ni mogoče odpreti izključno, ker jo uporablja drug uporabnik.").arg(shown)
                                 : QStringLiteral("Podatkovno bazo %1 ima drug uporabnik odprto izključno (stiskanje ali posodobitev).").arg(shown));
        };
        // The file itself first: every user is seen there, also one whose folder is read-only
        // or who reaches the file by another name.
        if (takeFileLock(file, exclusive, fileFd) == UserLock::Busy)
            busy();
        // Without a lock file (a folder this account cannot write, a file with several names)
        // the database is used as it is; an exclusive opening still holds the database itself
        // exclusively.
        const QString lockFile = hasSeveralNames(file) ? QString() : userLockFile(file);
        const UserLock taken = lockFile.isEmpty() ? UserLock::NoFolder : takeUserLock(lockFile, file, exclusive, fd, error);
        if (taken == UserLock::Busy) {
            releaseFileLock(fileFd);
            busy();
        }
        FileState &joined = registry()[key];
        joined.lockFd = fd;
        joined.lockFile = lockFile;
        joined.fileLockFd = fileFd;
    }
    FileState &joined = registry()[key];
    ++joined.count;
    if (exclusive)
        joined.exclusive = true;
}

void leaveUsers(const QString &key, bool exclusive)
{
    QMutexLocker lock(&registryMutex());
    auto it = registry().find(key);
    if (it == registry().end())
        return;
    if (--it->count <= 0) {
        it->count = 0;
        it->exclusive = false;
        if (!it->useHeld) {
            releaseUserLock(it->lockFile, it->lockFd);
            releaseFileLock(it->fileLockFd);
            registry().erase(it);
        }
    } else if (exclusive) {
        it->exclusive = false;
    }
}

} // namespace sqliteimpl

using namespace sqliteimpl;

bool hasSeveralNames(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_nlink > 1;
}

bool isDatabaseFileInUse(const QString &absoluteFile)
{
    QMutexLocker lock(&registryMutex());
    return registry().value(registryKey(absoluteFile)).count > 0;
}

ExclusiveFileUse::ExclusiveFileUse(const QString &file) : file_(QFileInfo(file).absoluteFilePath())
{
    QMutexLocker lock(&registryMutex());
    const QString key = registryKey(file_);
    key_ = key;
    const FileState st = registry().value(key);
    if (st.count > 0 || st.useHeld)
        raiseError(dberr::InUseExclusive, kSource, QStringLiteral("Izbrana baza je v uporabi!"), QDir::toNativeSeparators(file_));
    int fd = -1, error = 0, fileFd = -1;
    // The file itself: a user of any account and by any name holds it (one whose folder is
    // read-only for it included).
    if (takeFileLock(file_, true, fileFd) == UserLock::Busy)
        raiseError(dberr::InUseExclusive, kSource, QStringLiteral("Izbrana baza je v uporabi!"),
                   QStringLiteral("Podatkovno bazo %1 ima odprto drug uporabnik.").arg(QDir::toNativeSeparators(file_)));
    struct FileLockGuard {
        int &fd;
        ~FileLockGuard() { releaseFileLock(fd); }
    } fileLockGuard{fileFd};
    const QString lockFile = hasSeveralNames(file_) ? QString() : userLockFile(file_);
    const QString shownLock = QDir::toNativeSeparators(lockFile);
    const QString folder = QDir::toNativeSeparators(QFileInfo(file_).absolutePath());
    // Whatever keeps the lock from being held refuses the use: replacing the file unguarded would
    // pull it from under users this process cannot see. A file with several names has no lock
    // file: its lock on itself, held exclusively, is the whole guard.
    const UserLock taken = lockFile.isEmpty() ? (fileFd >= 0 ? UserLock::Taken : UserLock::NoLocks)
                                              : takeUserLock(lockFile, file_, true, fd, error);
    switch (taken) {
    case UserLock::Taken:
        break;
    case UserLock::Busy:
        raiseError(dberr::InUseExclusive, kSource, QStringLiteral("Izbrana baza je v uporabi!"),
                   QStringLiteral("Podatkovno bazo %1 ima odprto drug uporabnik.").arg(QDir::toNativeSeparators(file_)));
    case UserLock::NoFolder:
    case UserLock::NotWritable:
        if (::access(QFile::encodeName(QFileInfo(file_).absolutePath()).constData(), W_OK) != 0)
            raiseError(dberr::ReadOnly, kSource,
                       QStringLiteral("Mapa %1 je samo za branje: podatkovne baze v njej ni mogoče zamenjati.").arg(folder),
                       shownLock + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
        if (taken == UserLock::NoFolder)
            raiseError(dberr::CannotLock, kSource,
                       QStringLiteral("Datoteke %1 ni mogoče ustvariti ali odpreti.").arg(shownLock),
                       QString::fromLocal8Bit(std::strerror(error)));
        raiseError(dberr::CannotLock, kSource,
                   QStringLiteral("Datoteke %1 ni mogoče zakleniti, ker ta uporabnik vanjo ne sme pisati. "
                                  "Ko baze nihče ne uporablja, jo lahko izbrišete.").arg(shownLock));
    case UserLock::NoLocks:
        raiseError(dberr::CannotLock, kSource,
                   QStringLiteral("V mapi %1 ni mogoče zaklepati datotek, zato podatkovne baze ni mogoče zamenjati.").arg(folder),
                   QString::fromLocal8Bit(std::strerror(error)));
    }
    FileState &held = registry()[key];
    held.lockFd = fd;
    held.lockFile = lockFile;
    held.fileLockFd = fileFd;
    fileFd = -1; // kept with the use
    held.useHeld = true;
}

ExclusiveFileUse::~ExclusiveFileUse()
{
    QMutexLocker lock(&registryMutex());
    // By the file held, which the use may have replaced since under its name.
    auto it = registry().find(key_);
    if (it == registry().end())
        return;
    it->useHeld = false;
    // The file held may have been replaced meanwhile: the lock on it goes.
    releaseFileLock(it->fileLockFd);
    it->fileLockFd = -1;
    if (it->count > 0) {
        // Connections of this process stay open on the file: they remain its users, on the file
        // now in place too.
        if (it->lockFd >= 0)
            vb::lockFirstByte(it->lockFd, F_RDLCK);
        // The connections of the process opened during the use hold the file they opened; the
        // lock on it is taken again when that file is still the one in place.
        if (registryKey(file_) == key_) {
            int fileFd = -1;
            takeFileLock(file_, false, fileFd);
            it->fileLockFd = fileFd;
        }
        return;
    }
    releaseUserLock(it->lockFile, it->lockFd);
    registry().erase(it);
}

} // namespace db
