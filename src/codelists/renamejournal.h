#pragma once
// A rename of a code over many databases commits connection by connection (renamecascade.h): a
// program killed between two commits would leave the firm split, some databases on the new code
// and some on the old. So a rename keeps a journal beside the list's database: written before the
// first commit (which code becomes which, in which databases), marked after each commit, and taken
// away once every database and the settings keys hold the new code, or when nothing was changed.
// A journal found when a firm is opened (the program's next start, a change of firm, another user
// starting the program) is an unfinished rename: it is finished over the databases it names and
// the user is told. A finishing run is all or nothing as the first run is: when one of its later
// commits is refused, it takes back what its earlier commits changed (the databases the first run
// changed keep the new code), the journal stays as it was, and the next opening tries again.
// While one cannot be finished, no code of that list is renamed.
//
// A rename under way holds a record lock on the journal's lock file (its name + ".lock"), which
// goes with its process however it ends: a journal whose lock is held belongs to a rename still
// running and is left to it.
#include "codelists/codecatalogue.h"
#include "codelists/renamecascade.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace codelists {

struct RenameJournal {
    QString list; // the list's table (NALOGI)
    QString oldCode, newCode;
    struct Database {
        QString name;    // as the user is told
        QString connStr; // a file's connection string names its full path
        CatalogueDb db = CatalogueDb::Own;
        QString variant;
        bool committed = false;
    };
    QList<Database> databases;
};

// The journal of renames of the list kept in `table`: beside the file of the list's database, or
// beside the settings file when that database is on a server. Empty when neither is known.
QString renameJournalFile(const QString &table);

// Written whole or not at all; throws vb::Error naming the file when it cannot be written.
void writeRenameJournal(const QString &file, const RenameJournal &journal);
// The journal in `file`; nothing when the file cannot be read as one (`why` says why).
std::optional<RenameJournal> readRenameJournal(const QString &file, QString *why = nullptr);

// Renames `oldCode` of `list` to `newCode` over `databases` (cascadeDatabases), then in the
// settings keys of the list, under the journal. The result is runCascade's. The journal stays
// only when some databases committed and others did not (the next opening of the firm finishes
// the rename); a rename of the same list running in another program refuses with
// db::dberr::Locked.
CascadeResult runRename(const CatalogueList &list, const QList<CascadeDatabase> &databases, const QString &oldCode,
                        const QString &newCode, int lockWait = 0);

// Finishes the renames of the firm in force that a journal shows unfinished, telling the user of
// each (under `title`); a journal whose rename is still running in another program is left to it.
// False when one is left unfinished (a database refused, a user with a limit of cost centres is
// logged in, a journal cannot be read): the user has been told why.
bool finishUnfinishedRenames(const QString &title);

// Finishing unfinished renames becomes work of every opening of a firm (core::setFirmOpeningWork).
void registerRenameRecovery();

} // namespace codelists
