// The session's write rule (writerule.h) on the SQLite backend: the pre-update hook checks each
// row against it, and the statement that wrote a refused row is undone by its caller
// (runWatched, writeRows, a SELECT INTO), which asks ruleRefusal() after each step.
//
// The hook may not prepare statements of its own, so where a guarded table keeps its centre is
// read beforehand: noteRuleTables() reads the tables of every schema of the handle once, and again
// after a schema changed (a table made or altered, a database attached).
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "platform/db/sqlitebackend_p.h"

#include "platform/db/dberror.h"
#include "platform/db/writerule.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <tuple>

namespace db {

namespace sqliteimpl {
// Where the tables of each handle keep their centres was read for the rule in force.
void forgetAllRuleTables();
} // namespace sqliteimpl

namespace {

// The mutex is allocated once and not deleted, so code still running while static objects are
// destroyed at exit can lock it. The other function-local statics here are held the same way.
QMutex &ruleMutex()
{
    static QMutex *m = new QMutex;
    return *m;
}

// The caller must hold ruleMutex(). The pointee is const and gets replaced whole, so a reader that
// copied the pointer keeps a consistent rule while a new one is set.
std::shared_ptr<const SessionWriteRule> &ruleHeld()
{
    static auto *r = new std::shared_ptr<const SessionWriteRule>;
    return *r;
}

// Lets the per-row check skip the mutex when no rule is set. It is stored after ruleHeld() has
// changed.
std::atomic<bool> ruleOn{false};

// The check of long work's read tables (setReadTablesWriteCheck), set once from above.
QMutex &readTablesMutex()
{
    static QMutex *m = new QMutex;
    return *m;
}

ReadTablesWriteCheck &readTablesCheck()
{
    static auto *c = new ReadTablesWriteCheck;
    return *c;
}

std::atomic<bool> readTablesCheckOn{false};

// Gives the registered check's reason for refusing a write to this table, or an empty string when
// there is no check or no table name. A null schema counts as "main", and a database without a
// file name is passed as "".
QString readTablesRefusal(sqlite3 *db, const char *schema, const char *table)
{
    ReadTablesWriteCheck check;
    {
        // The check is copied under the lock and called after the lock is released, so a slow
        // check does not block setReadTablesWriteCheck(), nor would one that calls it deadlock.
        QMutexLocker lock(&readTablesMutex());
        check = readTablesCheck();
    }
    if (!check || !table)
        return {};
    const char *file = sqlite3_db_filename(db, schema ? schema : "main");
    return check(QString::fromUtf8(file ? file : ""), QString::fromUtf8(table));
}

// Returns a shared copy that outlives a later change of the rule. It can still be null after the
// flag read true, because the rule may be cleared before the lock is taken, so callers test the
// pointer.
std::shared_ptr<const SessionWriteRule> currentRule()
{
    if (!ruleOn.load(std::memory_order_acquire))
        return {};
    QMutexLocker lock(&ruleMutex());
    return ruleHeld();
}

} // namespace

// An empty optional lifts the rule. The tables noted per handle are dropped because their centre
// and group columns were chosen by the previous rule.
void setSessionWriteRule(std::optional<SessionWriteRule> rule)
{
    sqliteimpl::forgetAllRuleTables();
    QMutexLocker lock(&ruleMutex());
    if (rule) {
        // Both lists are trimmed once here; centreAdmitted() trims just the value from the row and
        // relies on this.
        for (QStringList *list : {&rule->centres, &rule->otherCentres})
            for (QString &c : *list)
                c = c.trimmed();
        ruleHeld() = std::make_shared<const SessionWriteRule>(std::move(*rule));
    } else {
        ruleHeld().reset();
    }
    ruleOn.store(ruleHeld() != nullptr, std::memory_order_release);
}

void setReadTablesWriteCheck(ReadTablesWriteCheck check)
{
    QMutexLocker lock(&readTablesMutex());
    // The flag is taken from the argument before the next line moves it away; an empty function
    // switches the check off.
    readTablesCheckOn.store(bool(check), std::memory_order_release);
    readTablesCheck() = std::move(check);
}

bool sessionWriteRuleActive() { return ruleOn.load(std::memory_order_acquire); }

// Either check by itself needs the rows watched, so this is wider than sessionWriteRuleActive().
bool rowChecksActive()
{
    return ruleOn.load(std::memory_order_acquire) || readTablesCheckOn.load(std::memory_order_acquire);
}

std::optional<SessionWriteRule> sessionWriteRule()
{
    const auto r = currentRule();
    if (!r)
        return std::nullopt;
    return *r;
}

// Entries are tried in order and the first match wins, so an exact name has to stand before a
// pattern that covers it. "Plan*" matches "plan2024" and also "Plan" itself, since just the star
// is cut off. The pointer goes into the rule, which must outlive it.
const GuardedTable *guardedTable(const SessionWriteRule &rule, const QString &table)
{
    for (const GuardedTable &g : rule.tables) {
        if (g.table.endsWith(QLatin1Char('*'))) {
            if (table.startsWith(g.table.chopped(1), Qt::CaseInsensitive))
                return &g;
        } else if (g.table.compare(table, Qt::CaseInsensitive) == 0) {
            return &g;
        }
    }
    return nullptr;
}

// Without prefix the centre must equal one of the session's. With prefix it may be the start of
// one, provided no other centre starts with it too: with own 1201 and 1202 and other 1301, "12" is
// admitted, "1" is not because 1301 starts with it, and "120155" is not because no own centre
// starts with it.
bool centreAdmitted(const SessionWriteRule &rule, const QString &centre, bool prefix)
{
    const QString c = centre.trimmed();
    // Every text starts with the empty one, so without this a blank centre could pass the prefix
    // test.
    if (c.isEmpty())
        return false;
    if (!prefix)
        return std::any_of(rule.centres.begin(), rule.centres.end(),
                           [&](const QString &own) { return own.compare(c, Qt::CaseInsensitive) == 0; });
    return std::any_of(rule.centres.begin(), rule.centres.end(),
                       [&](const QString &own) { return own.startsWith(c, Qt::CaseInsensitive); })
           && std::none_of(rule.otherCentres.begin(), rule.otherCentres.end(),
                           [&](const QString &other) { return other.startsWith(c, Qt::CaseInsensitive); });
}

namespace sqliteimpl {

namespace {

// Where a centre table of a handle keeps its centre and its group, and the groups that hold a
// row which is not the session's.
struct CentreTable {
    int centre = -1;
    int group = -1;
    QSet<QString> foreignGroups; // trimmed, upper case
};
// A handle's centre tables by "schema.table" in lower case.
struct HandleTables {
    // Compared with a fresh schemaVersions() in noteRuleTables(); a difference makes the tables be
    // read again.
    QString versions; // the schemas and their versions when read
    QHash<QString, CentreTable> tables;
};

QMutex &tablesMutex()
{
    static QMutex *m = new QMutex;
    return *m;
}

QHash<sqlite3 *, HandleTables> &handleTables()
{
    static auto *h = new QHash<sqlite3 *, HandleTables>;
    return *h;
}

// Lower case on both parts, so the name the hook reports finds its entry however either was
// spelled.
QString tableKey(const QString &schema, const QString &table) { return schema.toLower() + QLatin1Char('.') + table.toLower(); }

// The refusal of the statement running on this thread, for the handle it runs on.
struct Pending {
    sqlite3 *db = nullptr;
    QString refusal;
};
// The hook runs on the thread that steps the statement, so a thread-local slot carries the refusal
// to that caller without a lock. There is one slot per thread, and its db field tells whose
// refusal it holds.
thread_local Pending pending;

// Gives the Slovenian infinitive that refused() puts after "ne sme"; an update falls to the
// default.
QString verb(int op)
{
    switch (op) {
    case SQLITE_INSERT:
        return QStringLiteral("dodati");
    case SQLITE_DELETE:
        return QStringLiteral("izbrisati");
    default:
        return QStringLiteral("spremeniti");
    }
}

// Every refusal says who may not do what to which row, then why and who may make the change.
QString refused(const SessionWriteRule &rule, int op, const QString &row, const QString &why)
{
    return QStringLiteral("Uporabnik %1 ne sme %2 zapisa %3: %4").arg(rule.userName.trimmed(), verb(op), row, why);
}

const QString kUnlimitedUser = QStringLiteral("uporabnik brez omejitve stroškovnih mest");
const QString kOwnRowsOnly =
    QStringLiteral("uporabnik z omejitvijo stroškovnih mest pa lahko spreminja le zapise svojih stroškovnih mest");

// For a row whose centre is null or blank: it belongs to the whole company, so a session bound to
// centres may not write it.
QString withoutCentre(const SessionWriteRule &rule, int op, const QString &table)
{
    return refused(rule, op, QStringLiteral("tabele %1, ki ni zapis nobenega stroškovnega mesta").arg(table),
                   QStringLiteral("velja za celotno podjetje, ") + kOwnRowsOnly +
                       QStringLiteral(". Vpišite zapis s svojim stroškovnim mestom ali naj spremembo naredi ") +
                       kUnlimitedUser + QLatin1Char('.'));
}

// Used both for a table the rule lists without centre columns and for one where no centre column
// was noted.
QString companyTable(const SessionWriteRule &rule, int op, const QString &table)
{
    return refused(rule, op, QStringLiteral("tabele ") + table,
                   QStringLiteral("njeni podatki veljajo za celotno podjetje in niso razdeljeni po stroškovnih mestih, ") +
                       kOwnRowsOnly + QStringLiteral(". Spremembo lahko naredi ") + kUnlimitedUser + QLatin1Char('.'));
}

QString otherCentre(const SessionWriteRule &rule, int op, const QString &table, const QString &centre)
{
    return refused(rule, op, QStringLiteral("tabele %1 s stroškovnim mestom %2").arg(table, centre),
                   QStringLiteral("to stroškovno mesto ni med njegovimi. Spreminjate lahko le zapise svojih stroškovnih "
                                  "mest; zapise drugih naj spremeni uporabnik, ki mu pripadajo, ali ") +
                       kUnlimitedUser + QLatin1Char('.'));
}

// For a row whose own centre is admitted but whose group also holds rows that are not the
// session's.
QString otherGroup(const SessionWriteRule &rule, int op, const QString &table, const QString &column, const QString &group)
{
    return refused(rule, op, QStringLiteral("tabele %1 z oznako %2 %3").arg(table, column, group),
                   QStringLiteral("vrstice s to oznako skupaj dajo en podatek, ki ni le podatek njegovih stroškovnih mest "
                                  "(velja za celotno podjetje ali tudi za druga stroškovna mesta). Za svoja stroškovna "
                                  "mesta lahko dodate vrstice z novo oznako; te naj spremeni ") +
                       kUnlimitedUser + QLatin1Char('.'));
}

// Null, blank and unreadable values all come back as an empty string, which refusalOf() treats as
// a row without a centre. The old value exists for updates and deletes, the new one for inserts
// and updates.
QString textAt(sqlite3 *db, bool before, int index)
{
    sqlite3_value *v = nullptr;
    const int rc = before ? sqlite3_preupdate_old(db, index, &v) : sqlite3_preupdate_new(db, index, &v);
    return rc == SQLITE_OK && v && sqlite3_value_type(v) != SQLITE_NULL ? valueText(v).trimmed() : QString();
}

bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    // Values of different storage types count as different, so integer 1 replaced by real 1.0 is a
    // change.
    if (ta != tb)
        return false;
    switch (ta) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        // The pointer is fetched before the byte count, as SQLite advises, because fetching text
        // may convert the value and alter its length.
        const void *pa = ta == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void *pb = tb == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
        // Zero length is settled before memcmp, since SQLite gives a null pointer for an empty
        // blob. Texts are compared by bytes, so a change of case alone counts as a change.
        return na == nb && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
    }
    }
}

// An update that writes every value as it was.
bool changesNothing(sqlite3 *db)
{
    const int n = sqlite3_preupdate_count(db);
    for (int k = 0; k < n; ++k) {
        sqlite3_value *o = nullptr, *v = nullptr;
        // A value that cannot be read counts as changed, so the row goes on to the full check
        // instead of being let through.
        if (sqlite3_preupdate_old(db, k, &o) != SQLITE_OK || sqlite3_preupdate_new(db, k, &v) != SQLITE_OK || !o || !v)
            return false;
        if (!sameValue(o, v))
            return false;
    }
    return true;
}

// "" when the row may be written, else why not.
QString refusalOf(const SessionWriteRule &rule, sqlite3 *db, int op, const QString &schema, const QString &table)
{
    const GuardedTable *g = guardedTable(rule, table);
    if (!g)
        return {};
    // Tested ahead of the centre checks, so rewriting a row with its own values passes even in a
    // company-wide table or for another centre's row.
    if (op == SQLITE_UPDATE && changesNothing(db))
        return {};
    if (g->centreColumns.isEmpty())
        return companyTable(rule, op, table);
    CentreTable t;
    {
        // A table that was not noted yields a default entry with centre -1, and the test below
        // then refuses the write. The copy lets the lock go before the row is examined.
        QMutexLocker lock(&tablesMutex());
        t = handleTables().value(db).tables.value(tableKey(schema, table));
    }
    const int count = sqlite3_preupdate_count(db);
    if (t.centre < 0 || t.centre >= count || t.group >= count)
        return companyTable(rule, op, table); // a table of that name without its centre column
    // An update is checked on both sides. With own centre 12, changing a row from 12 to 13 passes
    // on the old value and is refused on the new one; changing 13 to 12 is refused on the old one.
    // An insert has just the new row, a delete just the old.
    for (const bool before : {true, false}) {
        if ((before && op == SQLITE_INSERT) || (!before && op == SQLITE_DELETE))
            continue;
        const QString centre = textAt(db, before, t.centre);
        if (centre.isEmpty())
            return withoutCentre(rule, op, table);
        if (!centreAdmitted(rule, centre, g->prefixCentre))
            return otherCentre(rule, op, table, centre);
        if (t.group >= 0) {
            // The groups are those found before the write began, so rows with a label not yet in
            // the table pass. Upper case matches the form in which foreignGroups() stores them.
            const QString group = textAt(db, before, t.group);
            if (t.foreignGroups.contains(group.toUpper()))
                return otherGroup(rule, op, table, g->groupColumn, group);
        }
    }
    return {};
}

// Builds a text such as "main:12;temp:3;". SQLite raises a schema's version when its tables
// change, and attaching a database adds an entry, so comparing two such texts shows whether the
// noted columns may be out of date.
QString schemaVersions(sqlite3 *db)
{
    QString out;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return out;
    }
    Stmt list(raw);
    QStringList schemas;
    // Column 1 of database_list is the schema's name. The names are collected first and each
    // version is then asked for by its own statement.
    while (sqlite3_step(list) == SQLITE_ROW)
        schemas << columnText(list, 1);
    for (const QString &s : schemas) {
        sqlite3_stmt *v = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA %1.schema_version").arg(quoteIdent(s)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &v, nullptr) == SQLITE_OK && sqlite3_step(v) == SQLITE_ROW)
            out += s + QLatin1Char(':') + QString::number(sqlite3_column_int64(v, 0)) + QLatin1Char(';');
        sqlite3_finalize(v);
    }
    return out;
}

// The groups of a grouped table that hold a row which is not the session's, read afresh.
QSet<QString> foreignGroups(sqlite3 *db, const SessionWriteRule &rule, const QString &schema, const QString &table,
                            const QString &centre, const QString &group, bool prefix)
{
    QSet<QString> out;
    const QByteArray sql = QStringLiteral("SELECT DISTINCT %1, %2 FROM %3")
                               .arg(quoteIdent(group), quoteIdent(centre), qualified(schema, table))
                               .toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return out;
    }
    Stmt st(raw);
    // A group becomes foreign through a single row that is not admitted, blank centres included.
    // With own centre 12, a group holding rows of 12 and 13 is foreign, so even its row of 12 may
    // not be changed.
    while (sqlite3_step(st) == SQLITE_ROW)
        if (!centreAdmitted(rule, columnText(st, 1), prefix))
            out.insert(columnText(st, 0).trimmed().toUpper());
    return out;
}

using GroupedTables = QList<std::tuple<QString, QString, QString, QString, bool>>;

// Walks the columns of all tables in one ordered query per schema and settles each table when the
// name changes. Grouped tables also go to `grouped`, with their columns as spelled in the table,
// so noteRuleTables() can query their groups. The caller holds no lock while this runs SQL.
HandleTables readHandleTables(sqlite3 *db, const SessionWriteRule &rule, const QString &versions, GroupedTables &grouped)
{
    HandleTables h;
    h.versions = versions;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return h;
    }
    Stmt list(raw);
    QStringList schemas;
    while (sqlite3_step(list) == SQLITE_ROW)
        schemas << columnText(list, 1);
    for (const QString &s : schemas) {
        const QByteArray sql = QStringLiteral("SELECT m.name, p.name FROM %1.sqlite_master AS m, pragma_table_info(m.name, ?1) AS p "
                                              "WHERE m.type = 'table' ORDER BY m.name, p.cid")
                                   .arg(quoteIdent(s))
                                   .toUtf8();
        sqlite3_stmt *c = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &c, nullptr) != SQLITE_OK) {
            sqlite3_finalize(c);
            continue;
        }
        Stmt cols(c);
        const QByteArray schemaName = s.toUtf8();
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so schemaName has to live
        // until the stepping is done.
        sqlite3_bind_text(cols, 1, schemaName.constData(), int(schemaName.size()), SQLITE_STATIC);
        QString table;
        QStringList names;
        // Handles the table whose columns are in `names`, then empties the list for the next. On
        // the first call the table name is still empty and nothing is noted.
        auto settle = [&] {
            const GuardedTable *g = table.isEmpty() ? nullptr : guardedTable(rule, table);
            auto indexOf = [&](const QString &want) {
                const auto at = std::find_if(names.begin(), names.end(),
                                             [&](const QString &n) { return n.compare(want, Qt::CaseInsensitive) == 0; });
                return at == names.end() ? -1 : int(at - names.begin());
            };
            if (g)
                for (const QString &want : g->centreColumns) {
                    // The first of the rule's centre columns that the table has is taken, and the
                    // rest are ignored. When none is found no entry is made, and refusalOf()
                    // refuses writes to the table as company-wide.
                    CentreTable c;
                    c.centre = indexOf(want);
                    if (c.centre < 0)
                        continue;
                    if (!g->groupColumn.isEmpty()) {
                        c.group = indexOf(g->groupColumn);
                        if (c.group >= 0)
                            grouped << std::make_tuple(s, table, names.at(c.centre), names.at(c.group), g->prefixCentre);
                    }
                    h.tables.insert(tableKey(s, table), c);
                    break;
                }
            names.clear();
        };
        while (sqlite3_step(cols) == SQLITE_ROW) {
            const QString t = columnText(cols, 0);
            if (t != table) {
                settle();
                table = t;
            }
            names << columnText(cols, 1);
        }
        // No change of name follows the last table, so it is settled here.
        settle();
    }
    return h;
}

} // namespace

// Has to run before the guarded statement is stepped, because the hook cannot query and works from
// what is noted here. Columns are read again when the schema versions differ, and foreign groups
// on each call.
void noteRuleTables(sqlite3 *db)
{
    const auto rule = currentRule();
    if (!rule)
        return;
    const QString versions = schemaVersions(db);
    // The groups change with the rows: they are read before every write.
    thread_local QHash<sqlite3 *, GroupedTables> groupedOf;
    bool known = false;
    {
        QMutexLocker lock(&tablesMutex());
        auto it = handleTables().constFind(db);
        known = it != handleTables().constEnd() && it->versions == versions;
    }
    if (!known) {
        GroupedTables grouped;
        HandleTables read = readHandleTables(db, *rule, versions, grouped);
        groupedOf.insert(db, grouped);
        QMutexLocker lock(&tablesMutex());
        handleTables().insert(db, std::move(read));
    }
    const GroupedTables grouped = groupedOf.value(db);
    // Each query runs without the lock, which is taken just to store its result, so a scan of a
    // large table does not hold up other handles.
    for (const auto &[schema, table, centre, group, prefix] : grouped) {
        QSet<QString> foreign = foreignGroups(db, *rule, schema, table, centre, group, prefix);
        QMutexLocker lock(&tablesMutex());
        handleTables()[db].tables[tableKey(schema, table)].foreignGroups = std::move(foreign);
    }
}

void forgetAllRuleTables()
{
    QMutexLocker lock(&tablesMutex());
    handleTables().clear();
}

// Entries are keyed by the handle's address, which a later connection may be given again, so the
// columns noted for a closed one must not stay behind.
void forgetRuleTables(sqlite3 *db)
{
    if (!db)
        return;
    QMutexLocker lock(&tablesMutex());
    handleTables().remove(db);
}

// Called for each row about to change. A pre-update hook has no return value to stop the statement
// with, so a refusal is kept in `pending` for raiseRuleRefusal().
void checkRowAgainstRule(sqlite3 *db, int op, const char *schema, const char *table)
{
    // The first refused row decides the message; the statement's later rows are not examined.
    if (pending.db == db && !pending.refusal.isEmpty())
        return;
    if (schema && sqlite3_stricmp(schema, "temp") == 0)
        return; // the connection's own temporary tables
    // This check does not depend on a session rule and goes first, so its reason is the one
    // reported when both would refuse.
    if (readTablesCheckOn.load(std::memory_order_acquire)) {
        const QString why = readTablesRefusal(db, schema, table);
        if (!why.isEmpty()) {
            pending.db = db;
            pending.refusal = why;
            return;
        }
    }
    if (!ruleOn.load(std::memory_order_acquire))
        return;
    const auto rule = currentRule();
    if (!rule)
        return;
    const QString why = refusalOf(*rule, db, op, QString::fromUtf8(schema ? schema : "main"), QString::fromUtf8(table));
    if (!why.isEmpty()) {
        pending.db = db;
        pending.refusal = why;
    }
}

// A refusal left from an earlier statement would make checkRowAgainstRule() return at once and be
// reported for the wrong statement. Another handle's refusal stays.
void clearRuleRefusal(sqlite3 *db)
{
    if (pending.db == db)
        pending = {};
}

void raiseRuleRefusal(sqlite3 *db, const QString &sql)
{
    if (pending.db != db || pending.refusal.isEmpty())
        return;
    // The text is copied and the slot emptied before the error is raised, so the next statement on
    // this handle does not find the old refusal.
    const QString why = pending.refusal;
    pending = {};
    raiseError(dberr::NotPermitted, kSource, why, sql);
}

} // namespace sqliteimpl

namespace {

// Doubles inner quotes, so a'b becomes 'a''b'. The parameter is taken by value because replace()
// alters it in place.
QString literalText(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Rows are laid end to end in one list: with two columns, row i is at 2i and 2i+1. A query that
// cannot be prepared gives an empty list. The statement is stepped through before returning, so
// callers can drop or create views while going over the result.
QStringList textRows(sqlite3 *db, const QString &sql, int columns = 1)
{
    QStringList out;
    sqlite3_stmt *raw = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return out;
    }
    sqliteimpl::Stmt st(raw);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int k = 0; k < columns; ++k)
            out << sqliteimpl::columnText(st, k);
    return out;
}

bool run(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The centre column of a guarded table among `columns`, or "".
QString centreColumnOf(const GuardedTable &g, const QStringList &columns)
{
    // The rule's order decides, not the table's: with wanted A, B and columns b, a the result is
    // "a", in the table's own spelling.
    for (const QString &want : g.centreColumns)
        for (const QString &c : columns)
            if (c.compare(want, Qt::CaseInsensitive) == 0)
                return c;
    return {};
}

} // namespace

// Narrows reading by putting temporary views over the guarded tables; SQLite resolves an
// unqualified name in temp before main, so ordinary queries meet the view. What was made or
// replaced is recorded for the destructor. Without a rule or handle, db_ is not set here and
// nothing is changed.
SessionReadRestriction::SessionReadRestriction(sqlite3 *handle)
{
    const auto rule = currentRule();
    if (!rule || !handle)
        return;
    db_ = handle;
    QStringList own;
    for (const QString &c : rule->centres)
        own << literalText(c);
    const QString admitted = own.isEmpty() ? QStringLiteral("0") : QStringLiteral(" IN (%1)").arg(own.join(QLatin1Char(',')));
    // With centres 12 and 13 the filter is trim(coalesce(column,'')) IN ('12','13'), so padding
    // does not hide a row and a null centre is compared as ''. With no centres at all WHERE 0
    // gives no rows, where an empty list would have to be matched.
    auto where = [&](const QString &column) {
        return own.isEmpty() ? QStringLiteral(" WHERE 0")
                             : QStringLiteral(" WHERE trim(coalesce(%1,''))%2").arg(sqliteimpl::quoteIdent(column), admitted);
    };
    // A linked table's view (a table of another file) is replaced by one over its rows.
    const QStringList views = textRows(db_, QStringLiteral("SELECT name, sql FROM temp.sqlite_master WHERE type='view'"), 2);
    QSet<QString> named;
    for (int i = 0; i + 1 < views.size(); i += 2) {
        const QString name = views[i], sql = views[i + 1];
        // Names of unguarded views are kept too: a temp view already hides the file's table of
        // that name, and a second view could not be created under it.
        named.insert(name.toLower());
        const GuardedTable *g = guardedTable(*rule, name);
        if (!g || g->centreColumns.isEmpty())
            continue;
        const QString column = centreColumnOf(
            *g, textRows(db_, QStringLiteral("SELECT name FROM pragma_table_info(%1, 'temp')").arg(literalText(name))));
        const int as = int(sql.indexOf(QStringLiteral(" AS "), 0, Qt::CaseInsensitive));
        if (column.isEmpty() || as < 0)
            continue;
        // The view's own query starts after the first " AS ", four characters long: in "CREATE
        // VIEW v AS SELECT 1" it is found at 13 and the query begins at 17.
        const QString select = sql.mid(as + 4);
        if (run(db_, QStringLiteral("DROP VIEW temp.%1").arg(sqliteimpl::quoteIdent(name)))) {
            // Recorded as soon as the old view is gone, before the new one is made, so the
            // destructor brings the original back even if the creation fails.
            linked_ << qMakePair(name, sql);
            run(db_, QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM (%2)%3")
                         .arg(sqliteimpl::quoteIdent(name), select, where(column)));
        }
    }
    // The tables of the file itself.
    for (const QString &table : textRows(db_, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table'"))) {
        const GuardedTable *g = guardedTable(*rule, table);
        if (!g || g->centreColumns.isEmpty() || named.contains(table.toLower()))
            continue;
        const QString column = centreColumnOf(
            *g, textRows(db_, QStringLiteral("SELECT name FROM pragma_table_info(%1, 'main')").arg(literalText(table))));
        if (column.isEmpty())
            continue;
        // The table is named with main inside the view; unqualified, it would resolve to the view
        // itself. Only a view that was created is recorded for dropping.
        if (run(db_, QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM main.%1%2").arg(sqliteimpl::quoteIdent(table), where(column))))
            made_ << table;
    }
}

// Drops the views over the file's tables and rebuilds the replaced ones from their saved SQL. It
// needs the handle still open.
SessionReadRestriction::~SessionReadRestriction()
{
    if (!db_)
        return;
    for (const QString &v : std::as_const(made_))
        run(db_, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(sqliteimpl::quoteIdent(v)));
    for (const auto &[name, sql] : std::as_const(linked_)) {
        run(db_, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(sqliteimpl::quoteIdent(name)));
        QString again = sql;
        // SQLite stores a temporary view's SQL without the TEMP keyword, so running it as saved
        // would create the view in the main file.
        again.replace(QRegularExpression(QStringLiteral("^CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?VIEW"), QRegularExpression::CaseInsensitiveOption),
                      QStringLiteral("CREATE TEMP VIEW"));
        run(db_, again);
    }
}

} // namespace db
