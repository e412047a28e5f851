#include "reportfiles.h"

#include "platform/text/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace demo {

namespace {

const QString kResources = QStringLiteral(":/installation/");

} // namespace

QStringList reportFileNames()
{
    QStringList names = QDir(kResources).entryList(QDir::Files, QDir::Name);
    return names;
}

QStringList writeReportFiles(const QString &folder, bool onlyMissing)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw vb::Error(75, QStringLiteral("zev-demo"), QStringLiteral("Mape ni mogoče ustvariti: ") + folder);
    QStringList written;
    for (const QString &name : reportFileNames()) {
        const QString target = dir.filePath(name);
        if (onlyMissing && QFileInfo::exists(vb::findFileNoCase(target)))
            continue;
        QFile source(kResources + name);
        QSaveFile out(target);
        if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0
            || !out.commit())
            throw vb::Error(75, QStringLiteral("zev-demo"), QStringLiteral("Datoteke ni mogoče zapisati: ") + target);
        written << name;
    }
    return written;
}

QStringList reportFolders(const QString &folder)
{
    const QString home = QDir(folder).absolutePath();
    QStringList out{home};
    QFile ini(vb::findFileNoCase(QDir(home).filePath(QStringLiteral("ZEV.ini"))));
    if (!ini.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = text::decodeCp1250(ini.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("Izpisi"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Relative to the program folder: a leading "..", or a first "\" at the fourth place or later.
        if (value.startsWith(QLatin1String("..")))
            value = value.mid(2);
        else if (value.indexOf(QLatin1Char('\\')) + 1 < 4)
            continue;
        value.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString reports = QDir::cleanPath(home + QLatin1Char('/') + value);
        if (!reports.startsWith(home + QLatin1Char('/')) || out.contains(reports))
            continue;
        out << reports;
    }
    return out;
}

} // namespace demo
