#include "core/compaction.h"

#include "core/globals.h"
#include "core/longwork.h"
#include "core/ownindexes.h"
#include "core/registry.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

const QString kSource = QStringLiteral("DAO.DBEngine");

// Error numbers that mean another user or connection holds the database: Jet's "opened
// exclusively" (3356), "in use" (3196), the file access error (75), and the layer's lock (3218).
bool meansInUse(long number)
{
    return number == 3356 || number == 3196 || number == 75 || number == db::dberr::Locked;
}

void reportCompactionError(long number, const QString &description)
{
    HourglassOff();
    if (number == 0 || number == 32755)
        return;
    const QString text = meansInUse(number)
        ? QStringLiteral("Izbrana baza je v uporabi!")
        : QStringLiteral("Napaka ") + QString::number(number) + QLatin1Char(' ') + description
            + QStringLiteral(" pri stiskanju baze!");
    ui::prompter().msgBox(text, ui::vbOKOnly, QStringLiteral("Napaka"));
}

void openQuietly(const std::shared_ptr<db::Connection> &cn, const QString &connStr, bool reportErrors)
{
    if (!cn)
        return;
    try {
        cn->Open(connStr);
    } catch (const vb::Error &e) {
        if (reportErrors)
            ui::showErrorBox(e);
    }
}

} // namespace

QString compactionTempFile(const QString &databaseFile)
{
    return databaseFile.left(databaseFile.size() - 1) + QLatin1Char('N');
}

bool reindex(const QString &connStr)
{
    try {
        const QString path = DatabaseQualifier(connStr);
        const QString file = db::Connection::resolveJetFile(path);
        if (file.isEmpty())
            throw vb::Error(db::dberr::FileNotFound, kSource,
                            QStringLiteral("Datoteke podatkovne baze %1 ni mogoče najti.").arg(path));
        // Replaced under one name, a file with several (hard links) would stay as it was under
        // the others: the firm's database would become two files.
        if (db::hasSeveralNames(file))
            throw vb::Error(3051, kSource,
                            QStringLiteral("Podatkovne baze %1 ni mogoče stisniti, ker ima več imen (trde povezave): "
                                           "stisnjena kopija bi nadomestila le eno od njih.")
                                .arg(QDir::toNativeSeparators(file)));
        const QString temporary = compactionTempFile(file);
        // No user of any computer may have the database open while its file is replaced, and
        // none can open it until the compacted copy is in place.
        const db::ExclusiveFileUse use(file);
        // A temporary file left by an interrupted run would block the compaction for good.
        if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
            throw vb::Error(75, kSource, QStringLiteral("Začasne datoteke %1 ni mogoče izbrisati.")
                                             .arg(QDir::toNativeSeparators(temporary)));
        db::compactDatabase(file, temporary);
        // One rename puts the compacted copy in place of the database: at every moment either
        // the old or the new file is there.
        if (!db::putInPlace(temporary, file)) {
            QFile::remove(temporary);
            throw vb::Error(75, kSource, QStringLiteral("Stisnjene podatkovne baze ni mogoče shraniti kot %1.")
                                             .arg(QDir::toNativeSeparators(file)));
        }
        return true;
    } catch (const vb::Error &e) {
        reportCompactionError(e.number(), e.description());
    } catch (const std::exception &e) {
        reportCompactionError(51, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool refuseWhileTaskHolds(const QString &command)
{
    const QStringList held = db::Connection::databasesHeldByTasks();
    if (!held.isEmpty()) {
        ui::prompter().msgBox(db::Connection::heldByTaskRefusal(command, held), ui::vbOKOnly | ui::vbExclamation,
                              QStringLiteral("Napaka"));
        return true;
    }
    // Long work that holds no transaction still reads the firm's databases and windows.
    const QStringList running = longWorkRunning();
    if (running.isEmpty())
        return false;
    ui::prompter().msgBox(QStringLiteral("Ukaz \"%1\" ni mogoč, dokler teče opravilo programa. %2 Počakajte, da se "
                                         "opravilo konča, in ukaz ponovite.")
                              .arg(command, longWorkRunningText(running)),
                          ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
    return true;
}

void closeOwnConnections()
{
    Connections &c = connections();
    closeQuietly(c.cnZev);
    closeQuietly(c.cnZevShape);
}

void reopenOwnConnections(bool reportErrors)
{
    const Connections &c = connections();
    const Settings &s = settings();
    if (c.cnZev && c.cnZev == c.cnZevShape) {
        openQuietly(c.cnZevShape, s.zevShapeConnStr, reportErrors);
    } else {
        openQuietly(c.cnZev, s.zevConnStr, reportErrors);
        openQuietly(c.cnZevShape, s.zevShapeConnStr, reportErrors);
    }
    addMissingOwnIndexes();
    attachOwnDatabases();
}

bool offerOwnDatabaseRestore(const QString &connStr)
{
    if (namesSqlServer(connStr) || connStr.trimmed().isEmpty())
        return false;
    const QString path = DatabaseQualifier(connStr);
    if (path.isEmpty())
        return false;
    // The qualifier is in capitals: the file is first looked for as the string names it, which
    // finds it without listing every folder on the way.
    const QString named = db::ConnectionStringParts::parse(connStr).dataSource.trimmed();
    if (named.compare(path, Qt::CaseInsensitive) == 0 && !db::Connection::resolveJetFile(named).isEmpty())
        return false;
    if (!db::Connection::resolveJetFile(path).isEmpty())
        return false;
    const QString mapped = vb::mapWindowsPath(path);
    const QString backup = vb::findFileNoCase(mapped.left(mapped.size() - 4) + QStringLiteral(".OLD"));
    // Shown as the settings name it, not in the qualifier's capitals.
    const QString shown = QDir::toNativeSeparators(named.isEmpty() ? path : named);
    // Without a backup the opening that follows reports the missing database.
    if (backup.isEmpty() || !QFileInfo(backup).isFile())
        return false;
    const QString question = QStringLiteral("Podatkovne baze %1 ni. Morda je bila prekinjena posodobitev ali kopiranje baze.")
                                 .arg(shown)
        + QStringLiteral("\r\n") + QStringLiteral("Najdena je varnostna kopija %1. Jo obnovim?").arg(QDir::toNativeSeparators(backup));
    if (ui::prompter().msgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("Napaka")) != ui::vbYes)
        return false;
    const QString target = QFileInfo(backup).absoluteDir().filePath(QFileInfo(mapped).fileName());
    const QString partial = target + QStringLiteral(".tmp");
    QFile::remove(partial);
    // The copy is read through SQLite, and the database put back takes the backup's permissions
    // and group (those of the database it was).
    bool restored = false;
    try {
        db::compactDatabase(backup, partial);
        restored = db::putInPlace(partial, target, backup);
    } catch (const vb::Error &) {
    }
    if (!restored) {
        QFile::remove(partial);
        ui::prompter().msgBox(QStringLiteral("Varnostne kopije %1 ni mogoče obnoviti.").arg(QDir::toNativeSeparators(backup)),
                              ui::vbOKOnly | ui::vbCritical, QStringLiteral("Napaka"));
        return false;
    }
    return true;
}

void removeLeftovers(const QString &connStr)
{
    if (namesSqlServer(connStr) || connStr.trimmed().isEmpty())
        return;
    const QString named = db::ConnectionStringParts::parse(connStr).dataSource.trimmed();
    QString file = db::Connection::resolveJetFile(named);
    if (file.isEmpty())
        file = db::Connection::resolveJetFile(DatabaseQualifier(connStr));
    if (file.isEmpty())
        return;
    const QFileInfo fi(file);
    const QString base = fi.completeBaseName();
    QStringList folders{fi.absolutePath()};
    if (!folders.contains(QDir::currentPath()))
        folders << QDir::currentPath(); // the upgrade makes its working copy in the working folder
    try {
        // Only while nobody has the database open and no upgrade or compaction runs: then every
        // one of these files is what a process that died left. The lock files of the database
        // and of the working copy go with the uses below.
        const db::ExclusiveFileUse use(file);
        QStringList leftovers{fi.absolutePath() + QLatin1Char('/') + base + QStringLiteral(".OLD.tmp"),
                              file + QStringLiteral(".tmp"), compactionTempFile(file)};
        for (const QString &folder : std::as_const(folders)) {
            const QString working = vb::findFileNoCase(QDir(folder).filePath(base + QStringLiteral("UPG.MDB")));
            if (working.isEmpty() || !QFileInfo(working).isFile())
                continue;
            const db::ExclusiveFileUse workingUse(working);
            leftovers << working + QStringLiteral(".tmp");
            QFile::remove(working);
        }
        for (const QString &f : std::as_const(leftovers)) {
            const QString found = vb::findFileNoCase(f);
            if (!found.isEmpty() && QFileInfo(found).isFile())
                QFile::remove(found);
        }
    } catch (const vb::Error &) {
        // In use, or a folder this user cannot change: left for a start that can.
    }
}

Maintenance maintainOwnDatabase()
{
    if (refuseWhileTaskHolds(QStringLiteral("Vzdrževanje")))
        return Maintenance::Refused;
    if (!ui::prompter().askYesNo(QStringLiteral("Želiš izvršiti OPTIMIZACIJO podatkovnih baz?")))
        return Maintenance::Declined;
    closeOwnConnections();
    HourglassOn();
    const bool compacted = reindex(settings().zevConnStr);
    HourglassOff();
    reopenOwnConnections(true);
    return compacted ? Maintenance::Compacted : Maintenance::Failed;
}

} // namespace core
