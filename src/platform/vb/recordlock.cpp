#include "platform/vb/recordlock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {
namespace {

// The files this process holds: record locks belong to the process, so a second descriptor of
// it would get the lock as well, and closing it would give up the first one's.
QMutex &heldMutex()
{
    static auto *m = new QMutex;
    return *m;
}

QSet<QString> &heldFiles()
{
    static auto *s = new QSet<QString>;
    return *s;
}

QString keyOf(const QString &file)
{
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

RecordLock::RecordLock(const QString &file, int waitMs, const QString &modeOf) : file_(keyOf(file))
{
    const QByteArray path = QFile::encodeName(file_);
    QDeadlineTimer deadline(waitMs > 0 ? waitMs : 0);
    for (;;) {
        {
            QMutexLocker lock(&heldMutex());
            if (!heldFiles().contains(file_)) {
                int f = ::open(path.constData(), O_RDWR | O_CLOEXEC);
                if (f < 0 && errno == ENOENT) {
                    f = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                    if (f >= 0)
                        giveModeOf(f, modeOf);
                    else if (errno == EEXIST)
                        continue; // made by another process this moment
                }
                if (f < 0) {
                    error_ = errno;
                    state_ = State::Failed;
                    return;
                }
                if (lockFirstByte(f, F_WRLCK)) {
                    // The last holder may have removed the file between the opening and the lock.
                    struct stat opened {}, named {};
                    if (::fstat(f, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
                        && opened.st_ino == named.st_ino) {
                        fd_ = f;
                        state_ = State::Held;
                        heldFiles().insert(file_);
                        return;
                    }
                    ::close(f);
                    continue;
                }
                const int e = errno;
                ::close(f);
                if (e != EAGAIN && e != EACCES) {
                    error_ = e; // a file system without record locks
                    state_ = State::Failed;
                    return;
                }
            }
        }
        if (deadline.hasExpired()) {
            state_ = State::Busy;
            return;
        }
        ::usleep(20000);
    }
}

RecordLock::~RecordLock()
{
    release();
}

void RecordLock::release()
{
    if (fd_ < 0)
        return;
    QMutexLocker lock(&heldMutex());
    // Removed while still held: a process waiting on this file finds it gone and makes a new one.
    ::unlink(QFile::encodeName(file_).constData());
    ::close(fd_);
    fd_ = -1;
    heldFiles().remove(file_);
    state_ = State::Failed;
    error_ = 0;
}

QString RecordLock::errorText() const
{
    return QString::fromLocal8Bit(std::strerror(error_));
}

bool lockFirstByte(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

namespace {

// What a file takes of `modeOf`: its group and its read and write bits. False when there is no
// such file.
bool modelOf(const QString &modeOf, struct stat &model)
{
    return !modeOf.isEmpty() && ::stat(QFile::encodeName(modeOf).constData(), &model) == 0;
}

} // namespace

void giveModeOf(int fd, const QString &modeOf)
{
    struct stat model {};
    if (!modelOf(modeOf, model))
        return;
    struct stat own {};
    if (::fstat(fd, &own) == 0 && own.st_gid != model.st_gid && ::fchown(fd, static_cast<uid_t>(-1), model.st_gid) != 0) {
        // Not a member of that group: the permissions below still let its owner and others in.
    }
    ::fchmod(fd, model.st_mode & 0666);
}

void giveModeOf(const QString &file, const QString &modeOf)
{
    struct stat model {};
    if (!modelOf(modeOf, model))
        return;
    const QByteArray path = QFile::encodeName(file);
    struct stat own {};
    if (::stat(path.constData(), &own) == 0 && own.st_gid != model.st_gid
        && ::chown(path.constData(), static_cast<uid_t>(-1), model.st_gid) != 0) {
        // As above: the permissions still let the owner and others in.
    }
    ::chmod(path.constData(), model.st_mode & 0666);
}

} // namespace vb
