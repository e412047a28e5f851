#include "reportfiles.h"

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

} // namespace demo
