#include "nooverwrite.h"

#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace demo {

QString presentFile(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // Found component by component without regard to case; a name with no match comes back as it was.
    const QString found = vb::findFileNoCase(path);
    const QFileInfo info(found);
    return info.exists() || info.isSymLink() ? found : QString();
}

QString firstPresentFile(const QString &folder, const QStringList &names)
{
    for (const QString &name : names) {
        const QString found = presentFile(folder, name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void refuseToOverwrite(const QString &folder, const QStringList &names, bool replace)
{
    if (replace)
        return;
    const QString found = firstPresentFile(folder, names);
    if (found.isEmpty())
        return;
    throw vb::Error(kFileExists, QStringLiteral("zev-demo"),
                    QStringLiteral("V mapi %1 je že datoteka %2, ki bi jo zev-demo prepisal. zev-demo ne piše čez "
                                   "obstoječe datoteke; za zamenjavo z demo podjetjem dodajte --replace.")
                        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()),
                             QDir::toNativeSeparators(QDir(folder).relativeFilePath(found))));
}

void writeOrTakeAway(const QString &folder, const QStringList &names, const std::function<void()> &write,
                     const QString &notWritten, const QString &leftBehind)
{
    QStringList before, foldersBefore;
    for (const QString &name : names) {
        if (!presentFile(folder, name).isEmpty())
            before << name;
        const QString sub = QFileInfo(name).path();
        if (sub != QLatin1String(".") && !foldersBefore.contains(sub) && QFileInfo(QDir(folder).filePath(sub)).isDir())
            foldersBefore << sub;
    }
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    try {
        write();
    } catch (const vb::Error &e) {
        QStringList left;
        for (const QString &name : names) {
            const QString path = presentFile(folder, name);
            if (!path.isEmpty()) {
                // A file of the user's that was being replaced and is not touched yet stays.
                if (before.contains(name) && QFileInfo(path).lastModified() < started)
                    continue;
                if (!QFile::remove(path))
                    left << name;
            }
            const QString journal = QDir(folder).filePath(name + QStringLiteral("-journal"));
            if (QFileInfo::exists(journal) && !QFile::remove(journal))
                left << name + QStringLiteral("-journal");
        }
        for (const QString &name : names) {
            const QString sub = QFileInfo(name).path();
            if (sub != QLatin1String(".") && !foldersBefore.contains(sub))
                QDir(folder).rmdir(sub); // only when it is empty
        }
        const QString what = left.isEmpty() ? notWritten : leftBehind.arg(left.join(QStringLiteral(", ")));
        throw vb::Error(e.number(), e.source(), e.description() + QLatin1Char('\n') + what, e.detail());
    }
}

} // namespace demo
