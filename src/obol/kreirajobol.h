#pragma once
// The OBOL row builder: one month of OBOL_KUMULATIVNI (cumulative window) or one period table
// Obol_<ddmmyyyy>_<ddmmyyyy> (period window), filled from the ledger, the old DOS data, the
// direct postings, the material issues and (cumulative only) the small inventory.
//
// A build is one transaction of the own database: a build that fails or is stopped leaves the
// month or the period table as it was before (a new period table is not left behind). The
// settings' cut-off dates are checked before anything changes. A cumulative build in its own
// transaction whose month comes out as it was rolls the transaction back: the shared file is not
// written. Only one build runs at a time.
// At its end the own connections are opened again (the same objects) with the ledger and the
// code lists attached.
//
//   obol::BuildRequest r{obol::Mode::Cumulative, obol::kKumulativni, from, to, obol::monthKey(from)};
//   obol::Kreiraj_obol(state, r, progress);
#include "obol/obolstate.h"
#include "platform/vb/error.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Recordset;
}

namespace obol {

struct BuildRequest {
    Mode mode = Mode::Cumulative;
    QString imetab;        // OBOL_KUMULATIVNI, or the period table to create
    vb::Date tdatumod;     // first day of the build
    vb::Date Mdatumdo;     // last day of the build
    QString Tabmesec;      // cumulative: the month "yyyymm"
    // Period mode: tables dropped inside the build's transaction before the table is created
    // (the request's own table and the tables enclosing it), so that other users see the old
    // tables until the new one is committed, and a failed or killed build keeps them. One that
    // cannot be dropped refuses the build (TableNotReplaced).
    QStringList replaceTables;
};

// Period mode: the table was created by another user while this build waited for the
// database; nothing was built, and the table can be opened as it is.
class PeriodBuiltMeanwhile : public vb::Error {
public:
    PeriodBuiltMeanwhile()
        : vb::Error(0, QStringLiteral("Kreiraj_obol"),
                    QStringLiteral("Tabelo obdobja je medtem kreiral drug uporabnik.")) {}
};

// A build that cannot be done for a reason the user can act on; nothing was built, and the
// description says what stands in the way, for the user as it stands (the window shows it
// without an error number).
class BuildRefused : public vb::Error {
public:
    BuildRefused(long number, const QString &description)
        : vb::Error(number, QStringLiteral("Kreiraj_obol"), description) {}
};

// A source file of the build that cannot be used: the old DOS data's folder or table missing or
// damaged, or an amount in the table that does not fit an amount of money.
class SourceFileRefused : public BuildRefused {
public:
    using BuildRefused::BuildRefused;
};

// Period mode: a table the build was asked to replace (the user answered that the old data be
// overwritten) that cannot be dropped: a read-only database, a full disk. The description names
// the table and the database's reason.
class TableNotReplaced : public BuildRefused {
public:
    TableNotReplaced(const QString &table, const vb::Error &why)
        : BuildRefused(why.number(), QStringLiteral("Tabele %1 ni mogoče nadomestiti z novimi podatki: %2")
                                         .arg(table, why.description())) {}
};

// Builds as told above. `state.rsVsp` must be open (openKindsLookup). Notices for the user that
// do not stop the build (a stage left out) are added to `notices` when given. Errors reach the
// caller as vb::Error (a refused source file or table as BuildRefused) after the rollback; a
// stop through `progress` as BuildStopped.
void Kreiraj_obol(ObolWindowState &state, const BuildRequest &request, BuildProgress &progress,
                  QStringList *notices = nullptr);

// True while a build (or a refresh of the direct rows) runs.
bool buildRunning();

// Checks the cut-off dates TGKOD, GAXOD and REZOD of the settings: each blank or a date.
// Throws vb::Error 13 naming the key otherwise.
void validateCutOffs();

// The kinds lookup of a window as its load opens it (on cnGK): the kinds table opened directly
// with its index "PrimaryKey", or, on a SQL Server ledger or with MDBINDEX, an ordered query
// (cumulative window) or a one-row query that FindVsp reopens (period window).
std::shared_ptr<db::Recordset> openKindsLookup(Mode mode);

// Closes and opens again the own connections cnZev and cnZevShape (the same objects), sets
// sqlZev and osXpsp2 as the settings load does, and attaches the ledger and the code lists.
void reopenOwnConnectionsAfterBuild();

// While an object of this class lives, the open transaction of the own database (cnZev) is its
// creator's: a build and a refresh of the direct rows run inside it, neither beginning,
// committing nor rolling one back, and leave the own connections open as they are. The creator
// commits (or rolls back) the whole and opens the statement afterwards.
class CallerTransaction {
public:
    CallerTransaction();
    ~CallerTransaction();
    CallerTransaction(const CallerTransaction &) = delete;
    CallerTransaction &operator=(const CallerTransaction &) = delete;
};
bool inCallerTransaction();

// Marks a build as running for the life of the object; throws vb::Error when one already runs.
class BuildGuard {
public:
    BuildGuard();
    ~BuildGuard();
    BuildGuard(const BuildGuard &) = delete;
    BuildGuard &operator=(const BuildGuard &) = delete;
};

} // namespace obol
