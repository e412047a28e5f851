/*
 * Builds the statement table for a month or a period. Kreiraj_obol takes the build guard, checks
 * that stored amounts can be added and runs Builder::run, which reads the ledger before the
 * transaction, then prepares the table, writes the ledger rows and lets the further stages add
 * theirs. Cumulative mode replaces one month in a standing table, while the other mode creates a
 * table for its period. state_.rsObol is the write recordset shared by the stages, and
 * state_.rsVsp must be open beforehand. After an own transaction the connections are opened anew.
 */
#include "obol/kreirajobol.h"

#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/lookups.h"
#include "core/registry.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "obol/builder_p.h"
#include "obol/monthrecord.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/sqlliteral.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

namespace obol {
namespace {

const QString kSource = QStringLiteral("Kreiraj_obol");
// True while a BuildGuard lives; the full build and the refresh of the direct postings share it,
// so neither can start inside the other.
bool g_running = false;

} // namespace

// A refused guard throws before setting the flag. Its destructor then does not run, so the flag of
// the build already under way stays set.
BuildGuard::BuildGuard()
{
    if (g_running)
        throw vb::Error(vb::err::InvalidProcedureCall, kSource, QStringLiteral("Kreiranje OBOL-a že poteka."));
    g_running = true;
}

BuildGuard::~BuildGuard() { g_running = false; }

bool buildRunning() { return g_running; }

namespace {
// A counter rather than a flag, so that scopes can nest: when the inner of two ends, 2 becomes 1
// and the outer transaction still counts.
int g_callerTransactions = 0;
} // namespace

CallerTransaction::CallerTransaction() { ++g_callerTransactions; }
CallerTransaction::~CallerTransaction() { --g_callerTransactions; }
bool inCallerTransaction() { return g_callerTransactions > 0; }

// Checks the cut-off settings before a build changes anything. A blank one means no cut-off and
// passes; a filled one that is no date is refused with its key and text in the message, so
// cutOffDate can convert it later without failing halfway.
void validateCutOffs()
{
    const core::Settings &s = core::settings();
    const std::pair<const char *, QString> keys[] = {{"TGKOD", s.tgkOd}, {"GAXOD", s.gaxOd}, {"REZOD", s.rezOd}};
    for (const auto &[key, value] : keys) {
        if (core::isBlank(value) || vb::IsDate(vb::Variant(value)))
            continue;
        throw vb::Error(vb::err::TypeMismatch, kSource,
                        QStringLiteral("Nastavitev %1 (\"%2\") ni datum. OBOL ni bil kreiran.")
                            .arg(QString::fromLatin1(key), value));
    }
}

// Cumulative mode loads all kinds, sorted by VSP, because findKind searches the recordset itself
// with SeekEqual. The other mode loads a single row, as its lookups go through FindVsp.
std::shared_ptr<db::Recordset> openKindsLookup(Mode mode)
{
    const core::Settings &s = core::settings();
    const core::Connections &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    if (c.sqlGK || s.mdbIndex) {
        rs->setCursorLocation(db::adUseClient);
        const QString sql = mode == Mode::Cumulative
                                ? QStringLiteral("SELECT * FROM ") + s.obolVspTable + QStringLiteral(" ORDER BY VSP")
                                : QStringLiteral("SELECT TOP 1 * FROM ") + s.obolVspTable;
        rs->Open(sql, c.cnGK, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        return rs;
    }
    rs->Open(s.obolVspTable, c.cnGK, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
    // Seeks on a directly opened table need a current index.
    rs->setIndex(QStringLiteral("PrimaryKey"));
    return rs;
}

// Closes and reopens the own connections after a build. cnZev and cnZevShape may be one object,
// which is noted before closing so that it is closed once. Afterwards they are one object again
// for SQL Server or with mdbIndex, and two objects otherwise.
void reopenOwnConnectionsAfterBuild()
{
    core::Connections &c = core::connections();
    core::Settings &s = core::settings();
    const bool shared = c.cnZev && c.cnZev == c.cnZevShape;
    core::closeQuietly(c.cnZev);
    if (!shared)
        core::closeQuietly(c.cnZevShape);
    if (!c.cnZevShape)
        c.cnZevShape = db::Connection::create();
    c.cnZevShape->Open(s.zevShapeConnStr);
    if (core::namesSqlServer(s.zevConnStr)) {
        c.cnZev = c.cnZevShape;
        c.cnZev->setCommandTimeout(2000);
        c.sqlZev = true;
    } else {
        c.sqlZev = false;
        if (s.mdbIndex) {
            c.cnZev = c.cnZevShape;
            s.osXpsp2 = true;
        } else {
            // The same object as before, so that recordsets of open windows keep their connection.
            if (!c.cnZev || shared)
                c.cnZev = db::Connection::create();
            // If the two were shared before, the old object is by now the open shape connection,
            // which is why a new one was created above.
            c.cnZev->Open(s.zevConnStr);
        }
    }
    core::attachOwnDatabases();
}

namespace detail {

// Callers take RecordCount for their progress display, which a client-side static cursor can
// supply.
std::shared_ptr<db::Recordset> openQuery(const QString &sql, const std::shared_ptr<db::Connection> &cn, int lockType)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, lockType, db::adCmdText);
    return rs;
}

// Just Null is replaced by "0000-0000"; other values become trimmed text, and an empty text stays
// empty.
QString costCentre(const vb::Variant &value)
{
    if (value.isNull())
        return QStringLiteral("0000-0000");
    return vb::CStr(value).trimmed();
}

// Returns false for a blank text and leaves date untouched. A text that is no date makes CDate
// raise an error, which validateCutOffs rules out at the start of run.
bool cutOffDate(const QString &text, vb::Date &date)
{
    if (core::isBlank(text))
        return false;
    date = vb::CDate(vb::Variant(text));
    return true;
}

// Takes a comparable snapshot of a month, one string per row. Two snapshots are equal when the
// same rows occur equally often, whatever order they were read in.
QStringList monthContent(const QString &table, const QString &month)
{
    const core::Connections &c = core::connections();
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE MESEC='") + quoted(month) +
                  QLatin1Char('\'');
    if (c.sqlZev)
        core::TranslateSqlForServer(sql);
    auto rs = openQuery(sql, c.cnZev, db::adLockReadOnly);
    QStringList rows;
    const int n = rs->fieldCount();
    for (; !rs->EOF(); rs->MoveNext()) {
        QString row;
        for (int i = 0; i < n; ++i) {
            // A Double is written with 17 significant digits, enough to tell any two different
            // values apart.
            const vb::Variant v = rs->fieldValue(i);
            // The type with the value: an empty text and a Null, 1 and "1" are told apart.
            const QString text = v.isNull()                        ? QString()
                                 : v.type() == vb::VarType::Double ? QString::number(vb::CDbl(v), 'g', 17)
                                                                   : vb::CStr(v);
            // The separator after each field keeps neighbours apart: the texts "A" and "BC" give
            // another string than "AB" and "C".
            row += QString::number(int(v.type())) + QLatin1Char(':') + text + QLatin1Char('\x1f');
        }
        rows << row;
    }
    rs->Close();
    // The query has no ORDER BY, so rows are sorted here before anyone compares them.
    rows.sort();
    return rows;
}

Builder::Builder(ObolWindowState &state, const BuildRequest &request, BuildProgress &progress, QStringList *notices)
    : state_(state), r_(request), progress_(progress), notices_(notices), cumulative_(request.mode == Mode::Cumulative)
{
}

// Called between rows and stages. Once the transaction has begun, the exception reaches the catch
// block in run, which undoes the work.
void Builder::checkStop()
{
    if (progress_.stopRequested())
        throw BuildStopped();
}

// A repeated text is kept once, and without a list the notice is dropped.
void Builder::notice(const QString &text)
{
    if (notices_ && !notices_->contains(text))
        notices_->append(text);
}

// Runs each on every row, then reports progress and checks for a stop. The callback must not move
// the recordset, since the step to the next row is made here; a row it skips by returning early is
// still counted.
void Builder::walk(db::Recordset &rs, const QString &caption, const std::function<void(db::Recordset &)> &each)
{
    progress_.stage(caption, rs.RecordCount());
    long done = 0;
    while (!rs.EOF()) {
        each(rs);
        progress_.step(++done);
        checkStop();
        rs.MoveNext();
    }
}

void Builder::run()
{
    const core::Settings &s = core::settings();
    core::Connections &c = core::connections();
    validateCutOffs();
    // Checked up front because findKind dereferences rsVsp without a test of its own.
    if (!state_.rsVsp)
        throw vb::Error(vb::err::InvalidProcedureCall, kSource, QStringLiteral("Šifrant vrst stroškov in prihodkov ni odprt."));
    progress_.begin(cumulative_ ? vb::Format(vb::Variant(r_.tdatumod), QStringLiteral("mm.yyyy"))
                                : shortDate(r_.tdatumod) + QStringLiteral(" - ") + shortDate(r_.Mdatumdo));

    // 1. The cost centres of the municipal-utility variant.
    if (cumulative_ && s.delitevVariant == QLatin1String("KOMUNALA"))
        openCentres();

    // 2. Ledger cut-off.
    ledgerGated_ = !ledgerDays(r_.tdatumod, r_.Mdatumdo, s_);

    // 3. Ledger query (on the ledger's own connection, outside the transaction).
    LedgerPass pass;
    // When the ledger is gated, pass stays empty and ledger is null. The table is still prepared
    // and dosStage still runs, while the ledger rows and the direct and material stages are left
    // out.
    if (!ledgerGated_)
        pass = ledgerQuery();
    std::shared_ptr<db::Recordset> ledger = pass.rows;
    checkStop();

    // What the month or the period table is built from, kept beside it: its days and what it took
    // of the ledger (the rows of this pass) and of the direct postings.
    LedgerState ledgerState;
    if (ledger)
        addLedgerRows(ledgerState, pass);
    // ledger still holds the same recordset; dropping this second reference lets the reset below
    // release it.
    pass.rows.reset();
    addDirectPostings(ledgerState, r_.tdatumod, r_.Mdatumdo);

    // One transaction for everything that changes the own database (the caller's when it holds one).
    const bool own = !inCallerTransaction();
    if (own)
        c.cnZev->BeginTrans();
    // A month rebuilt from sources that did not change is left as it was: its transaction is
    // rolled back instead of committed, so that nothing is written to the shared file (and
    // nobody waits for the disk) for it.
    const bool keepUnchanged = own && cumulative_;
    try {
        QStringList before;
        // Read before prepareTable deletes the month. The month record's text is added last, here
        // and in the later snapshot, so a changed record alone is enough for a commit.
        if (keepUnchanged)
            before = monthContent(r_.imetab, r_.Tabmesec) << monthRecordText(r_.Tabmesec);
        prepareTable();
        openWriteRecordset();
        if (ledger) {
            // The ledger rows go in first, as plain appends; addAmount can then find them and add
            // to them.
            if (!ledger->EOF())
                writeLedgerRows(*ledger);
            ledger->Close();
            ledger.reset();
        }
        progress_.step(0);
        dosStage();
        if (!ledgerGated_) {
            directStage();
            materialStage();
        }
        if (cumulative_) {
            smallInventoryStage();
            recordMonth(r_.Tabmesec, r_.tdatumod, r_.Mdatumdo, ledgerState);
        } else {
            recordPeriodTable(r_.imetab, ledgerState);
        }
        // The last point at which a stop still undoes the build; after it the transaction is
        // finished.
        checkStop();
        // The write recordset is closed before the month is read back for the comparison.
        if (state_.rsObol && state_.rsObol->State() == db::adStateOpen)
            state_.rsObol->Close();
        state_.rsObol.reset();
        if (keepUnchanged && (monthContent(r_.imetab, r_.Tabmesec) << monthRecordText(r_.Tabmesec)) == before)
            c.cnZev->RollbackTrans();
        else if (own)
            c.cnZev->CommitTrans();
    } catch (...) {
        // Cancels a half-filled row before closing. Errors of the clean-up are swallowed so that
        // the exception rethrown below is the one that broke the build.
        if (state_.rsObol && state_.rsObol->State() == db::adStateOpen) {
            try {
                state_.rsObol->CancelUpdate();
                state_.rsObol->Close();
            } catch (...) {
            }
        }
        state_.rsObol.reset();
        if (own) {
            try {
                c.cnZev->RollbackTrans();
            } catch (...) {
            }
        }
        progress_.end();
        throw;
    }
    progress_.end();
    // End of the build: the own connections anew.
    if (own)
        reopenOwnConnectionsAfterBuild();
}

// Opens the table in which writeLedgerRows looks up the replacement for a cost centre. The direct
// open selects an index for seeking; the query variant loads one row and leaves the search to
// FindNalog.
void Builder::openCentres()
{
    const core::Settings &s = core::settings();
    const core::Connections &c = core::connections();
    centres_ = std::make_shared<db::Recordset>();
    if (c.sqlTol || s.mdbIndex) {
        centres_->setCursorLocation(db::adUseClient);
        centres_->Open(QStringLiteral("SELECT TOP 1 * FROM nalogi"), c.cnTol, db::adOpenKeyset, db::adLockPessimistic,
                       db::adCmdText);
    } else {
        centres_->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockPessimistic, db::adCmdTableDirect);
        centres_->setIndex(QStringLiteral("nalogi"));
    }
}

LedgerPass Builder::ledgerQuery()
{
    progress_.stage(QStringLiteral("PRIPRAVA ZBIRA IZ GK"), 0);
    return openLedgerPass(s_, r_.Mdatumdo, cumulative_ && core::connections().sqlGK);
}

// Makes room for the new rows inside the transaction. A month is cleared from the standing table
// by a delete, whereas a period gets a newly created table with its index.
void Builder::prepareTable()
{
    const core::Connections &c = core::connections();
    if (cumulative_) {
        c.cnZev->Execute(deleteMonthSql(r_.imetab, r_.Tabmesec, c.sqlZev));
        return;
    }
    db::Catalog cat(c.cnZev);
    // The tables this build replaces go inside its transaction. The user asked for them to be
    // replaced: one that cannot be dropped refuses the build, which then changes nothing.
    for (const QString &name : r_.replaceTables) {
        try {
            if (cat.hasTable(name))
                cat.Delete(name);
        } catch (const vb::Error &e) {
            throw TableNotReplaced(name, e);
        }
    }
    // Tables agreed for replacement are gone by now, so one that still has this name was not among
    // them and must not be overwritten.
    if (cat.hasTable(r_.imetab))
        throw PeriodBuiltMeanwhile();
    db::TableDefinition t;
    t.Name = r_.imetab;
    // There is no MESEC column, as the whole table covers one period; the writers below add that
    // field in cumulative mode only.
    t.Columns = {{QStringLiteral("ZNESEK"), db::adCurrency, 8},
                 {QStringLiteral("SPO"), db::adVarWChar, 1},
                 {QStringLiteral("SKONTO"), db::adVarWChar, 8},
                 {QStringLiteral("STRM"), db::adVarWChar, 15},
                 {QStringLiteral("TIP"), db::adVarWChar, 1}};
    cat.Append(t);
    db::CatalogIndex ix;
    ix.Name = QStringLiteral("kljuc");
    ix.Columns = {QStringLiteral("SKONTO"), QStringLiteral("STRM")};
    // Covers the kind and cost centre, the pair by which addAmount looks for an existing row.
    cat.AppendIndex(r_.imetab, ix);
}

// Opens the recordset that the stages write through. For a period the table was created just
// before and is empty, so TOP 1 merely gives a recordset to append to.
void Builder::openWriteRecordset()
{
    const core::Settings &s = core::settings();
    const core::Connections &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    if (c.sqlZev || s.mdbIndex) {
        rs->setCursorLocation(db::adUseClient);
        // The cumulative build finds its rows by month, kind and cost centre: only its month is read.
        const QString sql = cumulative_ ? QStringLiteral("SELECT * FROM ") + r_.imetab + QStringLiteral(" WHERE MESEC='") +
                                              r_.Tabmesec + QStringLiteral("' ORDER BY MESEC,SKONTO,STRM")
                                        : QStringLiteral("SELECT TOP 1 * FROM ") + r_.imetab;
        rs->Open(sql, c.cnZev, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    } else if (cumulative_) {
        rs->OpenIndexRange(r_.imetab, c.cnZev, QStringLiteral("KLJUC"), {vb::Variant(r_.Tabmesec)}, db::adOpenStatic,
                           db::adLockOptimistic);
    } else {
        rs->Open(r_.imetab, c.cnZev, db::adOpenStatic, db::adLockOptimistic, db::adCmdTableDirect);
        rs->setIndex(QStringLiteral("KLJUC"));
    }
    state_.rsObol = rs;
}

// Appends each ledger row with a non-zero amount, without searching for an existing row as
// addAmount does.
void Builder::writeLedgerRows(db::Recordset &ledger)
{
    const core::Settings &s = core::settings();
    const bool komunala = cumulative_ && s.delitevVariant == QLatin1String("KOMUNALA");
    QStringList names{QStringLiteral("ZNESEK"), QStringLiteral("SPO"), QStringLiteral("SKONTO"), QStringLiteral("STRM"),
                      QStringLiteral("TIP")};
    // names and values are matched by position, so MESEC is added last here and its value last
    // below.
    if (cumulative_)
        names << QStringLiteral("MESEC");
    const int fNalog = ledger.fieldIndex(QStringLiteral("nalog"));
    const int fZnesek = ledger.fieldIndex(QStringLiteral("znesek"));
    const int fSpo = ledger.fieldIndex(QStringLiteral("SPO"));
    const int fSkonto = ledger.fieldIndex(QStringLiteral("SKONTO"));
    const int fTip = ledger.fieldIndex(QStringLiteral("TipVSP"));
    db::Recordset &out = *state_.rsObol;
    walk(ledger, QStringLiteral("Zapis zbirnih podatkov"), [&](db::Recordset &rs) {
        vb::Variant c = rs.fieldValue(fNalog);
        // centres_ is open just for KOMUNALA, hence the test of komunala first. A code longer than
        // 4 characters that is found gives way to its Poraba if that is longer than 3: "12345"
        // with Poraba "0100" is written as "0100", but with "010" it stays "12345".
        if (komunala && vb::CStr(c).size() > 4 && core::FindNalog(*centres_, core::SeekKey(c))) {
            const QString poraba = core::NzString(centres_->Fields(QStringLiteral("Poraba")).Value());
            if (poraba.size() > 3)
                c = vb::Variant(poraba);
        }
        const vb::Variant z = rs.fieldValue(fZnesek);
        // Null, empty and zero amounts leave no row in the statement.
        if (z.isNull() || z.isEmpty() || vb::CDbl(z) == 0)
            return;
        std::vector<vb::Variant> values{z, rs.fieldValue(fSpo), rs.fieldValue(fSkonto), c,
                                        vb::Variant(core::NzString(rs.fieldValue(fTip)))};
        if (cumulative_)
            values.emplace_back(r_.Tabmesec);
        out.AddNew(names, values);
    });
}

// On success rsVsp stands on the kind's row, which addAmount relies on when it reads TIP and PO. A
// blank kind counts as not found without a search.
bool Builder::findKind(const QString &kind)
{
    if (core::isBlank(kind))
        return false;
    return cumulative_ ? core::SeekEqual(*state_.rsVsp, core::SeekKey(kind)) : core::FindVsp(*state_.rsVsp, core::SeekKey(kind));
}

// Adds an amount to the row of its kind and cost centre, in cumulative mode within the month, or
// creates that row. With 100.00 stored, adding 25.00 leaves one row of 125.00. The rule matters
// for a new row only; an existing one keeps its SPO and TIP.
void Builder::addAmount(const QString &kind, const QString &centre, const vb::Variant &amount, KindRule rule)
{
    const vb::Currency a = core::NzCurrency(amount);
    const bool found = cumulative_
                           ? core::SeekEqual(*state_.rsObol, core::SeekKey::array({vb::Variant(r_.Tabmesec), vb::Variant(kind), vb::Variant(centre)}))
                           : core::FindBySkonto(*state_.rsObol, core::SeekKey::array({vb::Variant(kind), vb::Variant(centre)}), r_.imetab);
    db::Recordset &row = *state_.rsObol; // FindBySkonto may have reopened it
    if (found) {
        const vb::Currency old = core::NzCurrency(row.Fields(QStringLiteral("ZNESEK")).Value());
        // A sum past the range of an amount of money raises Overflow rather than wrapping round.
        row.Fields(QStringLiteral("ZNESEK")).setValue(vb::Variant(old + a));
        row.Update();
        return;
    }
    row.AddNew();
    row.Fields(QStringLiteral("SKONTO")).setValue(vb::Variant(kind));
    row.Fields(QStringLiteral("ZNESEK")).setValue(vb::Variant(a));
    row.Fields(QStringLiteral("STRM")).setValue(vb::Variant(centre));
    if (cumulative_)
        row.Fields(QStringLiteral("MESEC")).setValue(vb::Variant(r_.Tabmesec));
    // This moves rsVsp, not rsObol, so the row begun above stays pending. The result decides
    // whether the two readers below may be used.
    const bool kindFound = findKind(kind);
    auto kindTip = [&] { return state_.rsVsp->Fields(QStringLiteral("TIP")).Value(); };
    auto kindPo = [&] { return core::NzString(state_.rsVsp->Fields(QStringLiteral("PO")).Value()); };
    switch (rule) {
    case KindRule::Dos:
    case KindRule::Direct:
    case KindRule::Material:
        // A known kind decides for itself: PO "P" gives SPO "P", anything else "S".
        if (kindFound) {
            row.Fields(QStringLiteral("TIP")).setValue(vb::Variant(core::NzString(kindTip())));
            row.Fields(QStringLiteral("SPO")).setValue(vb::Variant(kindPo() == QLatin1String("P") ? QStringLiteral("P")
                                                                                                : QStringLiteral("S")));
        } else {
            // For an unknown kind the source of the amount decides, "S" for material and "P" for
            // the other two, and TIP stays unset.
            row.Fields(QStringLiteral("SPO")).setValue(
                vb::Variant(rule == KindRule::Material ? QStringLiteral("S") : QStringLiteral("P")));
        }
        break;
    case KindRule::SmallRevenue:
    case KindRule::SmallExpense:
        // Here the rule sets SPO even for a known kind; the kinds table contributes just the type
        // letter.
        row.Fields(QStringLiteral("SPO")).setValue(
            vb::Variant(rule == KindRule::SmallRevenue ? QStringLiteral("P") : QStringLiteral("S")));
        // The value is passed on as it is, whereas the cases above convert it with NzString first.
        if (kindFound)
            row.Fields(QStringLiteral("TIP")).setValue(kindTip());
        break;
    }
    row.Update();
}

} // namespace detail

void Kreiraj_obol(ObolWindowState &state, const BuildRequest &request, BuildProgress &progress, QStringList *notices)
{
    // Taken before the checks, so a second call is refused without querying anything.
    BuildGuard guard;
    // The direct postings are few: amounts another program wrote that cannot all be added are
    // refused by their column and rows before anything is written. The ledger's postings of the
    // period are summed by kind and cost centre, each sum checked as it is made (a refused one
    // rolls the build back), and so are the statement's rows it wrote, which its windows total by
    // kind; a refusal is named by the column and the postings that cannot all be added.
    const auto &cnZev = core::connections().cnZev;
    const QStringList rowKeys{QStringLiteral("SKONTO"), QStringLiteral("STRM")};
    core::requireStoredSums(cnZev, QStringLiteral("obol"), QStringLiteral("Znesek"),
                            {QStringLiteral("VS"), QStringLiteral("Strm")}, QStringLiteral("Znesek"));
    // The rows the build wrote: the month's of the cumulative table, the period table's.
    const QString written = request.mode == Mode::Cumulative
        ? QStringLiteral("(SELECT SKONTO, STRM, ZNESEK FROM %1 WHERE MESEC = %2) AS mesec")
              .arg(request.imetab, db::sqlQuoted(request.Tabmesec))
        : request.imetab;
    core::requireSumsWhileSumming(
        [&] {
            // The builder is a temporary, destroyed at the end of this statement, so it is gone
            // before the written rows are summed.
            detail::Builder(state, request, progress, notices).run();
            // cnZev is a reference to the shared connection pointer. run may have put another
            // connection there, and a copy taken before the build would still point to the old
            // one.
            core::requireStoredSums(cnZev, written, QStringLiteral("ZNESEK"), rowKeys, QStringLiteral("Znesek"));
        },
        [] { core::requireLedgerSums(); });
}

} // namespace obol
