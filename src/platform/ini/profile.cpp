#include "platform/ini/profile.h"

#include "platform/ini/inidocument.h"
#include "platform/vb/files.h"
#include "platform/vb/recordlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {
namespace {

bool hasFolder(const QString &file)
{
    return file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'))
        || file.contains(QLatin1Char(':'));
}

// Enclosing quotes: a value of two characters or more that begins and ends with the same
// quote character, single or double.
QString withoutQuotes(const QString &v)
{
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// A line of the file cannot hold a line break: the value ends at the first one (and at a
// NUL, where the Windows functions end a text), so that a multi-line text cannot add
// lines, keys or sections of its own to the file. Reads gave back only the first line anyway.
QString singleLine(const QString &value)
{
    qsizetype end = 0;
    while (end < value.size() && value[end] != QLatin1Char('\r') && value[end] != QLatin1Char('\n')
           && value[end] != QChar(0))
        ++end;
    return value.left(end);
}

// The files read lately, parsed. Every read still reads the file; the parse is reused
// while the bytes are the same, so a file changed by anyone is never answered from old text.
struct ParsedFile {
    QByteArray bytes;
    Document doc;
};
constexpr int kRecentFiles = 16;

// How long a write waits for another process's write of the same file (which takes milliseconds).
constexpr int kLockWaitMs = 5000;

QHash<QString, std::shared_ptr<const ParsedFile>> &recentFiles()
{
    static QHash<QString, std::shared_ptr<const ParsedFile>> files;
    return files;
}

void remember(const QString &path, std::shared_ptr<const ParsedFile> parsed)
{
    auto &files = recentFiles();
    if (files.size() >= kRecentFiles && !files.contains(path))
        files.clear();
    files.insert(path, std::move(parsed));
}

std::shared_ptr<const ParsedFile> parsedFile(const QString &path, const QByteArray &bytes)
{
    const auto &files = recentFiles();
    const auto it = files.constFind(path);
    if (it != files.constEnd() && (*it)->bytes == bytes)
        return *it;
    auto parsed = std::make_shared<const ParsedFile>(ParsedFile{bytes, Document::parse(bytes)});
    remember(path, parsed);
    return parsed;
}

} // namespace

QString resolvePath(const QString &file)
{
    if (file.isEmpty())
        return {};
    QString path = hasFolder(file) ? vb::mapWindowsPath(file)
                                   : QDir(vb::windowsFolder()).filePath(file);
    return vb::findFileNoCase(path);
}

QString readString(const QString &section, const QString &key, const QString &defaultText,
                   int bufferLength, const QString &file)
{
    if (bufferLength < 2)
        return {};
    const int room = bufferLength - 1;

    std::optional<QString> value;
    const QString path = resolvePath(file);
    if (!path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            value = parsedFile(path, f.readAll())->doc.value(section, key);
    }
    if (value)
        return withoutQuotes(*value).left(room);

    QString d = defaultText;
    while (!d.isEmpty() && d.back() == QLatin1Char(' '))
        d.chop(1);
    return d.left(room);
}

namespace {

// The words for why a file could not be written: what stands in the way, not a guess.
QString folderOrFileRefused(const QString &path)
{
    const QFileInfo fi(path);
    if (::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0)
        return QStringLiteral("mapa %1 je samo za branje").arg(QDir::toNativeSeparators(fi.absolutePath()));
    return QStringLiteral("datoteke ni dovoljeno spreminjati");
}

QString writeRefused(const QString &path, int systemError)
{
    if (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG)
        return QStringLiteral("na disku ni dovolj prostora");
    if (systemError == EACCES || systemError == EPERM || systemError == EROFS)
        return folderOrFileRefused(path);
    return QStringLiteral("napaka pri pisanju (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
}

// Writes the new contents to a temporary file beside `path` and renames it over the file. Every
// step is checked (the library's save file reported success on a full disk and left the file
// empty): on a failure the temporary goes, the file stays as it was, and the system's error is
// returned (0 on success).
int replaceWhole(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    int error = 0;
    qsizetype done = 0;
    while (!error && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += n;
    }
    // The permissions of the file it replaces (a new file: readable and writable as the umask allows).
    struct stat old {};
    if (!error && ::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else if (!error) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && std::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &file, QString *why)
{
    if (why)
        why->clear();
    const QString path = resolvePath(file);
    if (path.isEmpty())
        return fail(why, QStringLiteral("datoteka ni imenovana"));

    // A value the file already holds needs no write and no lock: the file is only ever replaced
    // whole (a new file renamed over it), so this read sees one complete version of it, and
    // leaving that version as it is loses no one's write.
    {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = current.readAll();
            Document doc = parsedFile(path, bytes)->doc;
            doc.setValue(section, key, singleLine(value));
            if (doc.serialize() == bytes)
                return true;
        }
    }

    // Another process (another user of a shared settings file) may write the same file at the
    // same moment: the whole read, change and replace happens under a record lock on a file
    // beside it that every process of the program honours, so that no write loses another's
    // keys. The lock goes with the process that holds it, on whichever computer: a writer that
    // died holds nothing. A live writer holds it for milliseconds; one that holds it past the
    // wait is reported. A folder where no lock file can be made is written without one (and
    // the write itself says what is wrong).
    vb::RecordLock lock(path + QStringLiteral(".lock"), kLockWaitMs, path);
    if (lock.state() == vb::RecordLock::State::Busy)
        return fail(why, QStringLiteral("datoteko ravnokar zapisuje drug uporabnik"));

    QByteArray before;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) // unreadable: writing would lose what it holds
            return fail(why, QStringLiteral("datoteke ni mogoče prebrati"));
        before = existing.readAll();
        existing.close();
    }

    Document doc = parsedFile(path, before)->doc;
    doc.setValue(section, key, singleLine(value));
    const QByteArray after = doc.serialize();
    if (after == before && existing.exists())
        return true;

    // Written to a temporary beside the file and renamed over it: a write that fails (a full
    // disk) leaves the file as it was.
    if (const int error = replaceWhole(path, after))
        return fail(why, writeRefused(path, error));
    remember(path, std::make_shared<const ParsedFile>(ParsedFile{after, std::move(doc)}));
    return true;
}

} // namespace ini
