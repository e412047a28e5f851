#include "shell/prvic.h"

#include "core/inifile.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace shell {

namespace {

// The existing file of that name in the folder, found without regard to letter case; empty
// when there is none.
QString existingFile(const QString &folder, const QString &name)
{
    const QString path = vb::findFileNoCase(QDir(folder).filePath(name));
    return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

// Copies `source` to `destination` under a temporary name and renames it into place, so that
// the destination is either absent, the old file, or the complete copy. With `replace` false an
// existing destination is left alone.
bool copyWhole(const QString &source, const QString &destination, bool replace)
{
    if (source.isEmpty())
        return false;
    const QString temporary = destination + QStringLiteral(".part");
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    // A copy keeps the template's permissions; what is installed takes those of the folder's
    // databases, so that every account of the firm may write it.
    db::giveFolderDatabaseMode(temporary);
    if (!replace && QFileInfo::exists(destination)) {
        QFile::remove(temporary);
        return false;
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// A database of the program folder: copied from GKMDB when missing; when it exists, its
// upgrade file (when there is one) is copied from GKUPG beside it.
void installDatabase(const QString &app, const QString &name, const QString &upgradeName)
{
    QDir dir(app);
    if (existingFile(app, name).isEmpty()) {
        copyWhole(existingFile(dir.filePath(QStringLiteral("GKMDB")), name), dir.filePath(name), false);
        return;
    }
    if (upgradeName.isEmpty())
        return;
    const QString target = existingFile(app, upgradeName);
    copyWhole(existingFile(dir.filePath(QStringLiteral("GKUPG")), upgradeName),
              target.isEmpty() ? dir.filePath(upgradeName) : target, true);
}

// The own databases to install: ZEV.MDB, and ZEV<n>.MDB for each variant n (1 to 3) that
// OBOL.ini captions or selects.
QStringList ownDatabases(const QString &app)
{
    QStringList names{QStringLiteral("ZEV.MDB")};
    const QString obolIni = existingFile(app, QStringLiteral("OBOL.ini"));
    if (obolIni.isEmpty())
        return names;
    const QString selected = core::ReadIni(QStringLiteral("OBOL"), QStringLiteral("IZBRANI"), obolIni);
    for (int n = 1; n <= 3; ++n) {
        const QString number = QString::number(n);
        if (!core::ReadIni(QStringLiteral("OBOL"), QStringLiteral("OBOL") + number, obolIni).isEmpty() ||
            selected == number)
            names << QStringLiteral("ZEV") + number + QStringLiteral(".MDB");
    }
    return names;
}

} // namespace

void Prvic()
{
    const QString app = vb::appPath();
    QDir dir(app);
    if (!existingFile(app, QStringLiteral("GKprvic.ini")).isEmpty())
        return;

    // The marker comes first, before any database is copied.
    const QString marker = dir.filePath(QStringLiteral("GKprvic.ini"));
    if (!copyWhole(existingFile(app, QStringLiteral("GK.ini")), marker, false)) {
        QFile empty(marker);
        if (empty.open(QIODevice::WriteOnly))
            empty.close();
    }

    for (const char *base : {"GK", "PARTNER", "TOLSIF"}) {
        const QString b = QString::fromLatin1(base);
        installDatabase(app, b + QStringLiteral(".MDB"), b + QStringLiteral(".UPG"));
    }

    const QString freshOwn = existingFile(dir.filePath(QStringLiteral("GKMDB")), QStringLiteral("ZEV.MDB"));
    for (const QString &name : ownDatabases(app))
        if (existingFile(app, name).isEmpty())
            copyWhole(freshOwn, dir.filePath(name), false);

    Setlink();
}

void Setlink()
{
    const QString app = vb::appPath();
    const QString gk = existingFile(app, QStringLiteral("GK.MDB"));
    if (gk.isEmpty())
        return;
    try {
        auto cn = db::Connection::create();
        cn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + gk);
        db::Catalog catalog(cn);
        const struct {
            const char *table;
            const char *file;
        } links[] = {{"Partner", "PARTNER.MDB"}, {"KONTI", "TOLSIF.MDB"}, {"NALOGI", "TOLSIF.MDB"}};
        for (const auto &l : links) {
            try {
                // Stored relative to the ledger's folder, as the installation's own links are:
                // a copy of the installation reads its own partners and code lists.
                const QString name = QString::fromLatin1(l.file);
                const QString source = existingFile(app, name);
                catalog.RefreshLink(QString::fromLatin1(l.table),
                                    QDir(QFileInfo(gk).absolutePath()).relativeFilePath(source.isEmpty() ? QDir(app).filePath(name) : source));
            } catch (...) {
                // A missing table or a refused refresh leaves that link as it was.
            }
        }
        cn->Close();
    } catch (...) {
        // The ledger cannot be opened: the links stay as they were.
    }
}

} // namespace shell
