#include "platform/ini/profile.h"

#include "platform/files/replacefile.h"
#include "platform/ini/inidocument.h"
#include "platform/vb/files.h"
#include "platform/vb/recordlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <memory>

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

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

QString missingCharacters(const QString &value, const QString &file)
{
    // The encoding is told by the file's first bytes (a byte order mark, or none).
    const QString path = resolvePath(file);
    QByteArray start;
    if (!path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            start = f.read(3);
    }
    return Document::parse(start).missingCharacters(value);
}

QString charactersNamed(const QString &characters)
{
    QStringList each;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i].isHighSurrogate() && i + 1 < characters.size()) {
            each << characters.mid(i, 2);
            ++i;
        } else {
            each << QString(characters[i]);
        }
    }
    return each.join(QStringLiteral(", "));
}

QString missingCharactersText(const QString &key, const QString &characters)
{
    return QStringLiteral("vrednosti ključa \"%1\" ni mogoče zapisati, ker znakov %2 ni v kodni tabeli Windows-1250")
        .arg(key, charactersNamed(characters));
}

bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &file, QString *why)
{
    if (why)
        why->clear();
    const QString named = resolvePath(file);
    if (named.isEmpty())
        return fail(why, QStringLiteral("datoteka ni imenovana"));
    // The real file, whatever symbolic link or folder link names it: its lock is the one every
    // writer takes, however each names the file, and the new version replaces the file itself,
    // never the link.
    const QString canonical = QFileInfo(named).canonicalFilePath();
    const QString path = canonical.isEmpty() ? named : canonical;
    // Settings files are read by other programs in their code page: a character the file cannot
    // hold is refused by its key before anything is written (a "?" in its place would be taken
    // for the value at the next start). The names of the program's own sections and keys are
    // checked as well.
    const QString line = singleLine(value);
    if (const QString missing = missingCharacters(line + key + section, file); !missing.isEmpty())
        return fail(why, missingCharactersText(key, missing));

    // A value the file already holds needs no write and no lock: the file is only ever replaced
    // whole (a new file renamed over it), so this read sees one complete version of it, and
    // leaving that version as it is loses no one's write.
    {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = current.readAll();
            Document doc = parsedFile(path, bytes)->doc;
            doc.setValue(section, key, line);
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
    // The file may have changed since the check above (another program gave it a byte order mark).
    if (const QString missing = doc.missingCharacters(line + key + section); !missing.isEmpty())
        return fail(why, missingCharactersText(key, missing));
    doc.setValue(section, key, line);
    const QByteArray after = doc.serialize();
    if (after == before && existing.exists())
        return true;

    // Written to a temporary beside the file and renamed over it: a write that fails (a full
    // disk) leaves the file as it was.
    QString refused;
    if (!files::replaceFile(path, after, &refused))
        return fail(why, refused);
    remember(path, std::make_shared<const ParsedFile>(ParsedFile{after, std::move(doc)}));
    return true;
}

} // namespace ini
