/*
 * Puts new contents in place of a file by way of a temporary beside it. open() creates the
 * temporary, write() gathers bytes and passes them on in large pieces, and commit() flushes, sets
 * permissions, syncs, closes and renames, in that order. The descriptor and the temporary's name
 * show what still has to be cleaned up, and discard() goes by them. System errors go through
 * fail(), which keeps the first reason and cleans up at once.
 */
#include "platform/files/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// What is written piece by piece is gathered up to this size before it goes to the disk.
constexpr qsizetype kBufferSize = 64 * 1024;

// The words for a refusal: what stands in the way, not a guess.
QString folderOrFileRefused(const QString &path)
{
    const QFileInfo fi(path);
    // The folder is tested because the replacement creates and renames a file in it, which the old
    // file's own permissions do not govern.
    if (::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0)
        return QStringLiteral("mapa %1 je samo za branje").arg(QDir::toNativeSeparators(fi.absolutePath()));
    return QStringLiteral("datoteke ni dovoljeno spreminjati");
}

// The file whose contents a write of `path` replaces: the target of a symbolic link, so that the
// link stays a link.
QString fileBehind(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return path;
    const QString canonical = fi.canonicalFilePath();
    // The canonical path is empty when the link's target does not exist; the target's name is then
    // used, so the write creates that file.
    return canonical.isEmpty() ? fi.symLinkTarget() : canonical;
}

} // namespace

QString writeRefused(const QString &path, int systemError)
{
    if (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG)
        return QStringLiteral("na disku ni dovolj prostora");
    if (systemError == EACCES || systemError == EPERM || systemError == EROFS)
        return folderOrFileRefused(path);
    if (systemError == ENOENT || systemError == ENOTDIR)
        return QStringLiteral("mapa %1 ne obstaja")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    if (systemError == EISDIR)
        return QStringLiteral("pod tem imenom je mapa");
    return QStringLiteral("napaka pri pisanju (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
}

bool replaceFile(const QString &path, const QByteArray &bytes, QString *why)
{
    ReplacementFile f(path);
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (why)
        *why = ok ? QString() : f.why();
    return ok;
}

ReplacementFile::ReplacementFile(const QString &path) : path_(path) {}

ReplacementFile::~ReplacementFile()
{
    discard();
}

// Returns false so that a step can end with it. The error number comes in as a value, before the
// clean-up below can change errno.
bool ReplacementFile::fail(int systemError)
{
    if (!failed_) {
        failed_ = true;
        why_ = writeRefused(path_, systemError);
    }
    discard();
    return false;
}

bool ReplacementFile::open()
{
    if (failed_)
        return false;
    if (fd_ >= 0)
        return true;
    target_ = QFile::encodeName(fileBehind(path_));
    // Refused early: otherwise only the rename at the very end would fail, after all the writing.
    if (QFileInfo(QFile::decodeName(target_)).isDir())
        return fail(EISDIR);
    // The temporary must be in the target's folder, since a rename cannot cross file systems.
    // mkstemp overwrites the six X's in this buffer, which then holds the real name.
    temporary_ = target_ + ".XXXXXX";
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
        temporary_.clear();
        return fail(errno);
    }
    return true;
}

bool ReplacementFile::flushBuffer()
{
    qsizetype done = 0;
    while (done < buffer_.size()) {
        // A write may take only part of the bytes: if 40000 of 65536 go out, the next turn starts
        // at 40000 with 25536 left. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd_, buffer_.constData() + done, static_cast<size_t>(buffer_.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    buffer_.clear();
    return true;
}

bool ReplacementFile::write(const QByteArray &bytes)
{
    if (failed_ || fd_ < 0)
        return false;
    buffer_ += bytes;
    // True may mean only that the bytes are in memory; a full disk can then show up at a later
    // write or at commit.
    return buffer_.size() < kBufferSize || flushBuffer();
}

bool ReplacementFile::commit()
{
    if (failed_ || fd_ < 0 || !flushBuffer())
        return false;
    // The permissions of the file it replaces (a new file: readable and writable as the umask allows).
    struct stat old {};
    if (::stat(target_.constData(), &old) == 0) {
        ::fchmod(fd_, old.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644; mkstemp alone would leave the file to its owner only.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    // Synced before the rename, or a crash could leave the old name on contents that never reached
    // the disk.
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    // Given up before closing, so that discard() cannot close the same number twice.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary_.constData());
        temporary_.clear();
        return fail(error);
    }
    if (std::rename(temporary_.constData(), target_.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary_.constData());
        temporary_.clear();
        return fail(error);
    }
    // The temporary now is the file itself; with the name forgotten, the destructor has nothing to
    // delete.
    temporary_.clear();
    return true;
}

void ReplacementFile::discard()
{
    buffer_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(temporary_.constData());
        temporary_.clear();
    }
}

} // namespace files
