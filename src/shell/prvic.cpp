#include "shell/prvic.h"

#include "core/inifile.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/files/replacefile.h"
#include "platform/ui/prompter.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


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
// existing destination is left alone. An empty `source` (none in the installation) is passed
// over. False when the copy could not be made, with the failure in words added to `failures`.
bool copyWhole(const QString &source, const QString &destination, bool replace, QStringList &failures)
{
    if (source.isEmpty() || (!replace && QFileInfo(destination).isFile()))
        return true;
    const QString name = QDir::toNativeSeparators(destination);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        failures << QStringLiteral("datoteke %1 ni mogoče prebrati").arg(QDir::toNativeSeparators(source));
        return false;
    }
    files::ReplacementFile out(destination);
    bool written = out.open();
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(qint64(1) << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            failures << QStringLiteral("datoteke %1 ni mogoče prebrati").arg(QDir::toNativeSeparators(source));
            return false;
        }
        written = out.write(block);
    }
    if (!written || !out.commit()) {
        failures << QStringLiteral("datoteke %1 ni mogoče zapisati: %2").arg(name, out.why());
        return false;
    }
    // A copy keeps the template's permissions; what is installed takes those of the folder's
    // databases, so that every account of the firm may write it.
    db::giveFolderDatabaseMode(destination);
    return true;
}

// A database of the program folder: copied from GKMDB when missing; when it exists, its
// upgrade file (when there is one) is copied from GKUPG beside it.
void installDatabase(const QString &app, const QString &name, const QString &upgradeName, QStringList &failures)
{
    QDir dir(app);
    if (existingFile(app, name).isEmpty()) {
        copyWhole(existingFile(dir.filePath(QStringLiteral("GKMDB")), name), dir.filePath(name), false, failures);
        return;
    }
    if (upgradeName.isEmpty())
        return;
    const QString target = existingFile(app, upgradeName);
    copyWhole(existingFile(dir.filePath(QStringLiteral("GKUPG")), upgradeName),
              target.isEmpty() ? dir.filePath(upgradeName) : target, true, failures);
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

bool Prvic()
{
    const QString app = vb::appPath();
    QDir dir(app);
    if (!existingFile(app, QStringLiteral("GKprvic.ini")).isEmpty())
        return true;

    QStringList failures;
    for (const char *base : {"GK", "PARTNER", "TOLSIF"}) {
        const QString b = QString::fromLatin1(base);
        installDatabase(app, b + QStringLiteral(".MDB"), b + QStringLiteral(".UPG"), failures);
    }

    const QString freshOwn = existingFile(dir.filePath(QStringLiteral("GKMDB")), QStringLiteral("ZEV.MDB"));
    for (const QString &name : ownDatabases(app))
        if (existingFile(app, name).isEmpty())
            copyWhole(freshOwn, dir.filePath(name), false, failures);

    Setlink();

    // The marker comes last, once every database is in place: a setup that failed half-way is
    // run again at the next start.
    if (failures.isEmpty()) {
        const QString marker = dir.filePath(QStringLiteral("GKprvic.ini"));
        const QString settings = existingFile(app, QStringLiteral("GK.ini"));
        if (settings.isEmpty()) {
            QString why;
            if (!files::replaceFile(marker, {}, &why))
                failures << QStringLiteral("datoteke %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(marker), why);
        } else {
            copyWhole(settings, marker, false, failures);
        }
    }
    if (failures.isEmpty())
        return true;
    ui::prompter().msgBox(QStringLiteral("Prva namestitev programa v mapi %1 ni uspela:\r\n").arg(QDir::toNativeSeparators(app)) +
                              failures.join(QStringLiteral(";\r\n")) +
                              QStringLiteral(".\r\nNamestitev bo ponovljena ob naslednjem zagonu programa."),
                          ui::vbOKOnly | ui::vbCritical, QStringLiteral("Napaka"));
    return false;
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
