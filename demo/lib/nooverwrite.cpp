#include "nooverwrite.h"

#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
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

} // namespace demo
