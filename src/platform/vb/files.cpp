#include "platform/vb/files.h"

#include <QCoreApplication>
#include <QMutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <dirent.h>

namespace vb {

namespace {

// The entry of the folder whose name is the given one but for case; of several, the first by
// name. The folder's names are read as they are, without a look at each entry's kind.
QString entryNoCase(const QString &folder, const QString &name)
{
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {};
    QString match;
    while (const dirent *e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        const QString entry = QFile::decodeName(e->d_name);
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (match.isEmpty() || entry < match))
            match = entry;
    }
    closedir(dir);
    return match;
}

} // namespace

QString appPath()
{
    // A relative $ZEV_HOME names a folder of where the program was started: it is resolved once,
    // not again against each folder the program makes current later.
    static QMutex guard;
    static QString given, resolved;
    const QString home = qEnvironmentVariable("ZEV_HOME");
    if (!home.isEmpty()) {
        const QMutexLocker lock(&guard);
        if (home != given) {
            given = home;
            resolved = QDir::cleanPath(QDir(home).absolutePath());
        }
        return resolved;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString windowsFolder()
{
    QString dir = qEnvironmentVariable("ZEV_WINDIR");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/zev");
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    QDir().mkpath(dir);
    return dir;
}

QString findFileNoCase(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString current;
    qsizetype first = 0;
    if (path.startsWith(QLatin1Char('/'))) {
        current = QStringLiteral("/");
        first = 1;
    }
    for (qsizetype i = first; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        QString next = current.isEmpty() ? part : (current.endsWith(QLatin1Char('/')) ? current + part : current + QLatin1Char('/') + part);
        if (part != QLatin1String("..") && !QFileInfo::exists(next)) {
            const QString match = entryNoCase(base, part);
            if (match.isEmpty())
                return path;
            next = current.isEmpty() ? match : (current.endsWith(QLatin1Char('/')) ? current + match : current + QLatin1Char('/') + match);
        }
        current = next;
    }
    return current.isEmpty() ? path : current;
}

// The first of the candidate paths that exists; else the first whose folder exists.
static QString pickUnder(const QString &root, const QStringList &parts)
{
    QStringList candidates;
    for (qsizetype k = 0; k < parts.size(); ++k)
        candidates << root + QLatin1Char('/') + parts.mid(k).join(QLatin1Char('/'));
    for (const QString &c : candidates) {
        const QString found = findFileNoCase(c);
        if (QFileInfo::exists(found))
            return found;
    }
    for (const QString &c : candidates) {
        const QString folder = findFileNoCase(c.section(QLatin1Char('/'), 0, -2));
        if (QFileInfo(folder).isDir())
            return folder + QLatin1Char('/') + c.section(QLatin1Char('/'), -1);
    }
    return candidates.isEmpty() ? root : candidates.last();
}

QString mapWindowsPath(const QString &p)
{
    return mapWindowsPath(p, appPath());
}

QString mapWindowsPath(const QString &p, const QString &root, const QString &current)
{
    QString s = p.trimmed();
    // "\ZEV\GK.MDB": from the root of the current drive, which is the program folder's here.
    const bool fromRoot = s.startsWith(QLatin1Char('\\')) && !s.startsWith(QLatin1String("\\\\"));
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s.isEmpty())
        return s;
    // A drive letter, its colon and the slashes after them.
    qsizetype drive = 0;
    if (s.size() >= 2 && s.at(1) == QLatin1Char(':') && s.at(0).isLetter() && s.at(0).unicode() < 128) {
        drive = 2;
        while (drive < s.size() && s.at(drive) == QLatin1Char('/'))
            ++drive;
    }
    if (drive > 0 || fromRoot || s.startsWith(QLatin1String("//"))) {
        QStringList parts;
        if (drive > 0 || fromRoot) {
            parts = s.mid(drive).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        } else {
            // \\server\share\rest: the rest is looked for under the program folder
            parts = s.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            parts = parts.mid(2);
        }
        parts.removeAll(QStringLiteral("."));
        if (parts.isEmpty())
            return root;
        return pickUnder(root, parts);
    }
    if (!s.contains(QLatin1Char('/')))
        return s;
    if (!s.startsWith(QLatin1Char('/')))
        s = (current.isEmpty() ? QDir::current() : QDir(current)).absoluteFilePath(s);
    return findFileNoCase(QDir::cleanPath(s));
}

QString resolveSettingsFolder(const QString &value, const QString &app, const QString &current)
{
    if (value.isEmpty())
        return value;
    QString v = value;
    bool inProgramFolder = false;
    const qsizetype firstBackslash = v.indexOf(QLatin1Char('\\')) + 1; // 1-based, 0 when none
    if (firstBackslash >= 4) {
        v = app + QLatin1Char('\\') + v;
        inProgramFolder = true;
    }
    if (v.startsWith(QLatin1String(".."))) {
        v = app + v.mid(2);
        inProgramFolder = true;
    }
    if (inProgramFolder) {
        QString rest = v.mid(app.size());
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return app + rest;
    }
    if (!v.contains(QLatin1Char('\\')))
        return v; // a bare name, or a path of this system
    // A drive, root or network path of the settings file, mapped onto this system; a relative one
    // taken from the current folder.
    QString mapped = mapWindowsPath(v, app, current);
    if (v.endsWith(QLatin1Char('\\')) && !mapped.endsWith(QLatin1Char('/')))
        mapped += QLatin1Char('/');
    return mapped;
}

} // namespace vb
