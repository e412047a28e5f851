#include "platform/ini/profile.h"

#include "platform/ini/inidocument.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
            value = Document::parse(f.readAll()).value(section, key);
    }
    if (value)
        return withoutQuotes(*value).left(room);

    QString d = defaultText;
    while (!d.isEmpty() && d.back() == QLatin1Char(' '))
        d.chop(1);
    return d.left(room);
}

bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &file)
{
    const QString path = resolvePath(file);
    if (path.isEmpty())
        return false;

    QByteArray before;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false; // unreadable: writing would lose what it holds
        before = existing.readAll();
        existing.close();
    }

    Document doc = Document::parse(before);
    doc.setValue(section, key, singleLine(value));
    const QByteArray after = doc.serialize();
    if (after == before && existing.exists())
        return true;

    // Written to a temporary beside the file and renamed over it.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(after);
    return out.commit();
}

} // namespace ini
