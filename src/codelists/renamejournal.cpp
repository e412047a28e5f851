/*
 * Makes the change of a code across several database files recoverable when the program is stopped
 * between two commits. A run takes a record lock, writes a JSON journal of the databases to be
 * changed before the first commit, marks each one as its commit succeeds, and removes the journal
 * once nothing is left split. When a journal is found later, its databases are turned back into a
 * cascade and run again under the same lock and the same callbacks. New and resumed runs both end
 * in settle(), which decides whether the settings keys move and whether the journal stays. The
 * journal object is shared by reference between the run's callbacks and settle(), so it has to
 * live until both are done.
 */
#include "codelists/renamejournal.h"

#include "codelists/openwindows.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/writerule.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/recordlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace codelists {

namespace {

// Names the journal where a database name would stand: as the source of a failed write's error and
// as the `failed` entry of a rename refused for want of the lock. It is the same text the cascade
// reports when its beforeFirst callback throws.
const QString kJournalSource = QStringLiteral("dnevnik preimenovanja");

// The database file the connection string names, or "".
QString fileOf(const QString &connStr)
{
    // An empty string and a single space both fail this comparison, so either one counts as no
    // database.
    if (!(connStr > QStringLiteral(" ")))
        return {};
    const auto parts = db::ConnectionStringParts::parse(connStr);
    // A server database has no file whose folder or permissions could be used, so it yields "" as
    // a blank string does.
    if (parts.kind != db::ConnectionStringParts::Jet)
        return {};
    const QString file = db::Connection::resolveJetFile(parts.dataSource);
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

// The file whose permissions and group the journal and its lock take: the list's database file,
// so that every account that may change the list may finish its rename.
QString modeOfJournal(const QString &table)
{
    // A table the catalogue does not know gives "", which writeRenameJournal() takes as leaving
    // the file's permissions alone.
    const CatalogueList *list = catalogueList(table);
    return list ? fileOf(listDatabaseConnStr(list->db)) : QString();
}

// A connection string that names the same database from any folder and any later session.
QString lastingConnStr(const QString &connStr)
{
    const auto parts = db::ConnectionStringParts::parse(connStr);
    if (parts.kind != db::ConnectionStringParts::Jet)
        return connStr;
    // The path is the real one from databaseIdentity(), because a relative path would lead
    // elsewhere when the rename is finished from another working folder. Server strings depend on
    // no folder and are returned above as they are.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + databaseIdentity(connStr);
}

// "stroškovnega mesta 21002 v 21009": what the user is told was renamed.
QString renamedText(const RenameJournal &j)
{
    const QString what = j.list.compare(QStringLiteral("NALOGI"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("stroškovnega mesta")
        : QStringLiteral("šifre %1").arg(j.list);
    return QStringLiteral("%1 %2 v %3").arg(what, j.oldCode, j.newCode);
}

// The journal's databases as a run of the rename, each one's statements made from its own tables
// when it is opened.
QList<CascadeDatabase> cascadeOf(const RenameJournal &j, const CatalogueList &list)
{
    QList<CascadeDatabase> out;
    // The lambdas below keep this pointer, so the returned cascade must not outlive `list`. The
    // kind, variant and codes are captured by value and do not depend on the journal.
    const CatalogueList *l = &list;
    for (const auto &d : j.databases) {
        CascadeDatabase c{d.name, d.connStr, {}, {}};
        c.db = d.db;
        c.variant = d.variant;
        // The mark read from the journal separates earlier commits from those of the coming run: a
        // refused commit takes back only the latter. Marked databases still get their statements,
        // which touch just the rows that hold the old code at that moment.
        c.changedBefore = d.committed;
        const CatalogueDb kind = d.db;
        const QString variant = d.variant, oldCode = j.oldCode, newCode = j.newCode;
        c.fromTables = [l, kind, variant, oldCode, newCode](const std::shared_ptr<db::Connection> &cn) {
            return catalogueStatements(cn, *l, kind, variant, oldCode, newCode);
        };
        // The same columns with the codes swapped: a rename of 21002 to 21009 is taken back by
        // writing 21002 where 21009 stands.
        c.undoFromTables = [l, kind, variant, oldCode, newCode](const std::shared_ptr<db::Connection> &cn) {
            return catalogueStatements(cn, *l, kind, variant, newCode, oldCode);
        };
        out << c;
    }
    return out;
}

// The commits of a run marked in the journal as they happen. A mark that cannot be written loses
// nothing: the journal still names every database, and finishing runs over all of them.
CascadeCommits journalled(const QString &file, RenameJournal &j)
{
    // The callbacks hold `file` and `j` by reference, so both must outlive the run. The callers
    // keep them as locals beyond runCascade() and then hand the updated journal to settle().
    CascadeCommits c;
    // A failed write throws out of this callback and refuses the run while every transaction can
    // still roll back. No database is therefore committed without a journal on disk that names it.
    c.beforeFirst = [&file, &j] { writeRenameJournal(file, j); };
    c.committed = [&file, &j](const QStringList &names) {
        for (auto &d : j.databases)
            if (names.contains(d.name))
                d.committed = true;
        // The callback must not throw between two commits, so a failed write ends here; the mark
        // stays set in memory for settle() and the next write.
        try {
            writeRenameJournal(file, j);
        } catch (const vb::Error &) {
        }
    };
    return c;
}

// After a run: the settings keys follow a rename every database took, and the journal goes when
// nothing is left split (`splitBefore`: a journal found unfinished, which a refused run leaves as
// split as it was). A journal that stays names the databases a refused commit changed back as not
// changed.
void settle(const QString &file, const CatalogueList &list, RenameJournal &j, const CascadeResult &r, bool splitBefore)
{
    // The keys are carried before the journal is removed. If the program stops between the two
    // steps, the next opening finds the journal and repeats both, and keys already carried no
    // longer hold the old code.
    if (r.failed.isEmpty())
        carrySettingsKeys(list, j.oldCode, j.newCode);
    // A new run refused before its first commit, or changed back completely, has an empty
    // `changed` and loses its journal. The same result in a resumed run keeps it, because
    // databases from the earlier run may still hold the new code. A non-empty `changed` beside a
    // failure keeps it in either case.
    if (r.failed.isEmpty() || (r.changed.isEmpty() && !splitBefore)) {
        QFile::remove(file);
        return;
    }
    // The committed callback marked these databases during the run, before they were changed back.
    // Marks from an earlier run are not in `undone` and stay.
    for (auto &d : j.databases)
        if (r.undone.contains(d.name))
            d.committed = false;
    try {
        writeRenameJournal(file, j);
    } catch (const vb::Error &) {
    }
}

} // namespace

// The journal's path for a list, or "" when the list is unknown or there is no folder to put it
// in. Writer and finisher both get the path here, and the lock file is this name with ".lock"
// added, so they always meet on the same files.
QString renameJournalFile(const QString &table)
{
    const CatalogueList *list = catalogueList(table);
    if (!list)
        return {};
    const QString listFile = fileOf(listDatabaseConnStr(list->db));
    // Beside the list's database file, every program that shares the list finds the same journal,
    // whichever settings file it runs with. A list kept on a server has no such folder and falls
    // back to that of the settings file.
    QString folder = listFile.isEmpty() ? QString() : QFileInfo(listFile).absolutePath();
    if (folder.isEmpty() && !core::settings().iniFile.isEmpty())
        folder = QFileInfo(core::settings().iniFile).absolutePath();
    if (folder.isEmpty())
        return {};
    // For the table NALOGI this gives ZEV-preimenovanje-NALOGI.json, so each list has a journal
    // and a lock of its own.
    return QDir(folder).filePath(QStringLiteral("ZEV-preimenovanje-%1.json").arg(list->table));
}

// Writes the whole journal anew each time and throws vb::Error when it cannot. The keys must match
// those readRenameJournal() looks up. The database kind is stored as its enum number, so
// reordering CatalogueDb would change what a journal already on disk means.
void writeRenameJournal(const QString &file, const RenameJournal &journal)
{
    QJsonArray databases;
    for (const auto &d : journal.databases)
        databases.append(QJsonObject{{QStringLiteral("ime"), d.name},
                                     {QStringLiteral("povezava"), d.connStr},
                                     {QStringLiteral("vrsta"), int(d.db)},
                                     {QStringLiteral("varianta"), d.variant},
                                     {QStringLiteral("spremenjena"), d.committed}});
    const QJsonObject o{{QStringLiteral("seznam"), journal.list},
                        {QStringLiteral("stara"), journal.oldCode},
                        {QStringLiteral("nova"), journal.newCode},
                        {QStringLiteral("baze"), databases}};
    // QSaveFile writes to a temporary file and replaces the target at commit(). A write broken off
    // leaves the previous journal whole, and a reader never meets half of one.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit())
        throw vb::Error(75, kJournalSource,
                        QStringLiteral("Zapisa o preimenovanju %1 ni mogoče zapisati: %2")
                            .arg(QDir::toNativeSeparators(file), f.errorString()));
    // Done after every write, since each commit puts a newly made file in the place of the old
    // one.
    if (const QString modeOf = modeOfJournal(journal.list); !modeOf.isEmpty())
        vb::giveModeOf(file, modeOf);
}

// Returns the journal, or nothing with the reason in `why` when the caller passed one. The fields
// are read before the parse error is tested; that works because a failed parse gives an empty
// object, and so empty fields.
std::optional<RenameJournal> readRenameJournal(const QString &file, QString *why)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = f.errorString();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    const QJsonObject o = doc.object();
    RenameJournal j;
    j.list = o.value(QStringLiteral("seznam")).toString();
    j.oldCode = o.value(QStringLiteral("stara")).toString();
    j.newCode = o.value(QStringLiteral("nova")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("baze")).toArray()) {
        const QJsonObject d = v.toObject();
        // A missing or non-numeric kind becomes -1 and falls out at the range test below. The test
        // relies on CodeLists and SmallInventory being the lowest and highest values of the enum,
        // so a kind added outside them needs the bounds moved.
        const int kind = d.value(QStringLiteral("vrsta")).toInt(-1);
        if (kind < int(CatalogueDb::CodeLists) || kind > int(CatalogueDb::SmallInventory))
            continue;
        j.databases << RenameJournal::Database{d.value(QStringLiteral("ime")).toString(),
                                               d.value(QStringLiteral("povezava")).toString(), CatalogueDb(kind),
                                               d.value(QStringLiteral("varianta")).toString(),
                                               d.value(QStringLiteral("spremenjena")).toBool()};
    }
    // Both codes, a list the catalogue knows and at least one usable database are needed to build
    // the statements, so a journal without any of them is reported as incomplete.
    if (error.error != QJsonParseError::NoError || !catalogueList(j.list) || j.oldCode.trimmed().isEmpty()
        || j.newCode.trimmed().isEmpty() || j.databases.isEmpty()) {
        if (why)
            *why = error.error != QJsonParseError::NoError ? error.errorString()
                                                           : QStringLiteral("zapis je nepopoln");
        return std::nullopt;
    }
    return j;
}

// Runs a new rename under the list's lock and journal. The lock is a local held until the return,
// so it covers writing the journal, every commit and settling.
CascadeResult runRename(const CatalogueList &list, const QList<CascadeDatabase> &databases, const QString &oldCode,
                        const QString &newCode, int lockWait)
{
    const QString file = renameJournalFile(list.table);
    // With no folder for a journal the rename still runs, but a run broken off between commits
    // leaves no record to finish it from.
    if (file.isEmpty())
        return runCascade(databases, lockWait);
    // Shared by the two refusals below, which return before any database is opened: `changed`
    // stays empty and `failed` names the journal.
    CascadeResult refused;
    refused.failed = kJournalSource;
    // A record lock: it goes with the process, so a rename killed keeps no other from finishing it.
    const vb::RecordLock lock(file + QStringLiteral(".lock"), 0, modeOfJournal(list.table));
    if (lock.state() == vb::RecordLock::State::Busy) {
        refused.error = QStringLiteral("Šifro seznama %1 ravno spreminja drug uporabnik.").arg(list.table);
        // The number a locked database gives, so a caller can treat a rename under way elsewhere
        // like any other lock held by another user.
        refused.errorNumber = db::dberr::Locked;
        return refused;
    }
    if (!lock.held()) {
        refused.error = QStringLiteral("V mapi %1 ni mogoče zapisati zapisa o preimenovanju, ki varuje baze pred "
                                       "nedokončano spremembo: %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), lock.errorText());
        return refused;
    }
    RenameJournal j{list.table, oldCode, newCode, {}};
    // Blank connection strings are left out because the cascade skips them too; listed here, they
    // would never be marked.
    for (const CascadeDatabase &d : databases)
        if (d.connStr > QStringLiteral(" "))
            j.databases << RenameJournal::Database{d.name, lastingConnStr(d.connStr), d.db, d.variant, false};
    // The run uses the caller's own databases, while the journal keeps the lasting form of their
    // connection strings for a later session. The names are the same in both, and the commit marks
    // are matched by them.
    const CascadeResult r = runCascade(databases, lockWait, journalled(file, j));
    settle(file, list, j, r, false);
    return r;
}

// Goes through every list of the catalogue and finishes the journals it finds. Returns false when
// a journal could not be taken over, read or finished; one busy in another program does not count
// against the result. A list that fails does not stop the others.
bool finishUnfinishedRenames(const QString &title)
{
    bool allFinished = true;
    for (const CatalogueList &list : codeListCatalogue()) {
        const QString file = renameJournalFile(list.table);
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        const vb::RecordLock lock(file + QStringLiteral(".lock"), 0, modeOfJournal(list.table));
        // A rename under way in another program ends its journal itself (a rename of this one
        // then waits for it: runRename).
        if (lock.state() == vb::RecordLock::State::Busy)
            continue;
        if (!lock.held()) {
            ui::prompter().msgBox(QStringLiteral("V mapi %1 je zapis o nedokončanem preimenovanju šifer (%2), ki ga ni "
                                                 "mogoče prevzeti: %3.\r\nDokler je tam, šifer seznama %4 ni mogoče "
                                                 "preimenovati.")
                                      .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()),
                                           QFileInfo(file).fileName(), lock.errorText(), list.table),
                                  ui::vbOKOnly | ui::vbCritical, title);
            allFinished = false;
            continue;
        }
        // The first look was taken without the lock, so the holder may have finished and removed
        // the journal in between.
        if (!QFileInfo::exists(file))
            continue; // it ended meanwhile
        QString why;
        std::optional<RenameJournal> j = readRenameJournal(file, &why);
        if (!j) {
            ui::prompter().msgBox(QStringLiteral("V mapi %1 je zapis o nedokončanem preimenovanju šifer (%2), ki ga ni "
                                                 "mogoče prebrati: %3.\r\nDokler je tam, šifer seznama %4 ni mogoče "
                                                 "preimenovati; preverite baze in zapis odstranite.")
                                      .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()),
                                           QFileInfo(file).fileName(), why, list.table),
                                  ui::vbOKOnly | ui::vbCritical, title);
            allFinished = false;
            continue;
        }
        const QString broken = QStringLiteral("Preimenovanje %1 se pri prejšnjem delu s programom ni končalo (program "
                                              "je bil prekinjen med zapisovanjem v baze)")
                                   .arg(renamedText(*j));
        QStringList reached;
        for (const auto &d : j->databases)
            reached << d.name;
        const QString reachedText = reached.join(QStringLiteral(", "));
        // A limited user's session may write none of the other centres' rows.
        if (db::sessionWriteRuleActive()) {
            ui::prompter().msgBox(broken + QStringLiteral(". Dokonča ga lahko le uporabnik brez omejitve stroškovnih "
                                                          "mest: program ga bo dokončal, ko bo podjetje odprl tak "
                                                          "uporabnik. Dotlej ima del baz šifro %1, del še %2 (%3).")
                                               .arg(j->newCode, j->oldCode, reachedText),
                                  ui::vbOKOnly | ui::vbExclamation, title);
            allFinished = false;
            continue;
        }
        // The wait follows the command timeout of this connection when it is open; otherwise 0
        // leaves each connection its own wait.
        const auto &tol = core::connections().cnTol;
        const int lockWait = tol && tol->isOpen() ? tol->CommandTimeout() : 0;
        const CascadeResult r = runCascade(cascadeOf(*j, list), lockWait, journalled(file, *j));
        if (r.failed.isEmpty()) {
            settle(file, list, *j, r, true);
            // Windows already open may show rows with the old code, so those that use the written
            // tables are read again.
            rereadOpenWindows(nullptr, tablesWrittenFor(list));
            ui::prompter().msgBox(broken + QStringLiteral(", zato je zdaj dokončano: šifro %1 imajo vse baze (%2).")
                                               .arg(j->newCode, reachedText),
                                  ui::vbOKOnly | ui::vbInformation, title);
            continue;
        }
        // This run took back what it had committed (runCascade): every database holds what it held
        // before it, and the journal stays for the next opening.
        settle(file, list, *j, r, true);
        allFinished = false;
        // The lists are built after settle(), so they no longer count databases this run committed
        // and then changed back. If A was marked by an earlier run and B was committed and undone
        // now, A is told as renamed and B as not yet. No marks at all gives the vaguer "le
        // nekatere", since a mark may have failed to be written.
        QStringList renamed, notYet;
        for (const auto &d : j->databases)
            (d.committed ? renamed : notYet) << d.name;
        ui::prompter().msgBox(broken + QStringLiteral(" in ga tudi zdaj ni bilo mogoče dokončati: sprememba v bazi \"%1\" "
                                                      "ni uspela.\r\n%2\r\nTa poskus ni spremenil ničesar: šifro %3 "
                                                      "imajo še naprej %4, šifro %5 pa %6. Program bo preimenovanje "
                                                      "dokončal ob naslednjem odprtju podjetja; dotlej šifer tega seznama "
                                                      "ni mogoče preimenovati.")
                                           .arg(r.failed, r.error, j->newCode,
                                                renamed.isEmpty() ? QStringLiteral("le nekatere") : renamed.join(QStringLiteral(", ")),
                                                j->oldCode,
                                                notYet.isEmpty() ? QStringLiteral("nobena") : notYet.join(QStringLiteral(", "))),
                              ui::vbOKOnly | ui::vbCritical, title);
    }
    return allFinished;
}

void registerRenameRecovery()
{
    // The result is dropped here: an unfinished rename is told by the message boxes alone.
    core::setFirmOpeningWork(QStringLiteral("PREIMENOVANJE"), [] {
        finishUnfinishedRenames(QStringLiteral("Sprememba stroškovnega mesta/Delovnega naloga"));
    });
}

} // namespace codelists
