// Transactions of the SQLite backend and the rows a recordset writes back.
#include "platform/db/sqlitebackend_p.h"
#include "platform/db/writerule.h"

#include "platform/db/dberror.h"

#include <QByteArray>
#include <QStringEncoder>

namespace db {

using namespace sqliteimpl;

namespace {
bool isTextType(int adoType)
{
    switch (adoType) {
    case adBSTR:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- transactions and writes ---------------------------------------------------------------

void SqliteBackend::beginTransaction()
{
    // A transaction inside another (the catalogue's own inside the caller's) is a savepoint.
    if (transactionDepth_ == 0)
        savepointOpen_ = !sqlite3_get_autocommit(db_);
    if (transactionDepth_ == 0 && !savepointOpen_) {
        // The journal of a transaction of the caller is emptied at its end instead of deleted:
        // the same safety, without the cost of removing a file (and syncing its folder) each time.
        sqlite3_exec(db_, "PRAGMA main.journal_mode=TRUNCATE", nullptr, nullptr, nullptr);
        try {
            beginImmediate();
        } catch (...) {
            restoreJournal();
            throw;
        }
    } else
        exec(QStringLiteral("SAVEPOINT zev_tx%1").arg(transactionDepth_));
    ++transactionDepth_;
    inTransaction_ = true;
}

// A transaction that will write takes the write lock at its start, waiting for another
// writer under the busy timeout. Begun deferred, it would read under a shared lock first and
// then be refused at once (without waiting) when it tries to write while another connection
// writes. A file that cannot be written begins deferred, so that reading still works and the
// first write reports the read-only file.
void SqliteBackend::beginImmediate()
{
    // BEGIN IMMEDIATE takes the write lock of every attached database too (the ledger, the code
    // lists, the sources of linked tables) and would keep other users from writing there for
    // the whole transaction. With databases attached, only this database's lock is taken, by a
    // write that changes nothing.
    QString table;
    {
        Stmt st(prepare(QStringLiteral("SELECT (SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')),"
                                       " (SELECT name FROM main.sqlite_master WHERE type = 'table'"
                                       " AND substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid LIMIT 1)")));
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0)
            table = columnText(st, 1);
    }
    const QByteArray begin = table.isEmpty() ? QByteArray("BEGIN IMMEDIATE") : QByteArray("BEGIN");
    int rc = sqlite3_exec(db_, begin.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !table.isEmpty()) {
        const QByteArray lock = QStringLiteral("DELETE FROM main.%1 WHERE 0").arg(quoteIdent(table)).toUtf8();
        rc = sqlite3_exec(db_, lock.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        return;
    if ((rc & 0xff) == SQLITE_READONLY || sqlite3_db_readonly(db_, "main") == 1) {
        if (sqlite3_get_autocommit(db_))
            exec(QStringLiteral("BEGIN"));
        return;
    }
    raiseSqliteError(db_, rc, kSource, QString::fromUtf8(begin));
}

void SqliteBackend::commitTransaction()
{
    if (transactionDepth_ <= 0)
        return;
    // A commit that is refused (another connection still reads the file) leaves the transaction
    // open in SQLite: it is counted as open until a rollback ends it.
    if (transactionDepth_ == 1 && !savepointOpen_) {
        exec(QStringLiteral("COMMIT"));
        --transactionDepth_;
        restoreJournal();
    } else {
        exec(QStringLiteral("RELEASE zev_tx%1").arg(transactionDepth_ - 1));
        --transactionDepth_;
    }
    inTransaction_ = transactionDepth_ > 0;
}

// Back to the journal that is deleted after each write (the emptied one goes with it).
void SqliteBackend::restoreJournal()
{
    if (sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "PRAGMA main.journal_mode=DELETE", nullptr, nullptr, nullptr);
}

void SqliteBackend::rollbackTransaction()
{
    if (transactionDepth_ <= 0)
        return;
    if (transactionDepth_ == 1 && !savepointOpen_) {
        if (sqlite3_get_autocommit(db_) == 0)
            rollbackAll();
        restoreJournal();
    } else {
        exec(QStringLiteral("ROLLBACK TO zev_tx%1").arg(transactionDepth_ - 1));
        exec(QStringLiteral("RELEASE zev_tx%1").arg(transactionDepth_ - 1));
    }
    --transactionDepth_;
    inTransaction_ = transactionDepth_ > 0;
}

// The rollback always ends the transaction: a statement still stepping (a write left half way
// by an error) would make SQLite refuse it, so the statements are reset and it is done again.
// Left open, the transaction would take every later write of the connection into itself.
void SqliteBackend::rollbackAll()
{
    if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK || sqlite3_get_autocommit(db_))
        return;
    for (sqlite3_stmt *st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st))
            sqlite3_reset(st);
    exec(QStringLiteral("ROLLBACK"));
}

const SqliteBackend::WriteShape &SqliteBackend::writeShape(const RowWrite &w, bool atRowid)
{
    for (const WriteShape &s : writeShapes_)
        if (s.kind == w.kind && s.whereIsRowid == w.whereIsRowid && s.atRowid == atRowid && s.table == w.table
            && s.schema == w.schema && s.setColumns == w.setColumns && s.whereColumns == w.whereColumns
            && s.whereTypes == w.whereTypes) {
            sqlite3_reset(s.stmt);
            sqlite3_clear_bindings(s.stmt);
            return s;
        }
    const QString target = qualified(w.schema, w.table);
    QString sql;
    auto whereClause = [&]() {
        if (w.whereIsRowid)
            return QStringLiteral(" WHERE rowid = ?");
        // The parameters are numbered as they are bound: the values set, the rowid, the values
        // looked for. At the rowid a text is first compared byte for byte, which is how it nearly
        // always still stands, and only when that fails by the column's own collation, which
        // alone decides. A row looked for by its values alone keeps plain terms, which an index
        // of the column can serve.
        int number = int(w.setColumns.size()) + (atRowid ? 1 : 0);
        QStringList parts;
        for (qsizetype i = 0; i < w.whereColumns.size(); ++i) {
            const QString column = quoteIdent(w.whereColumns[i]);
            const QString mark = QStringLiteral("?%1").arg(++number);
            if (atRowid && size_t(i) < w.whereTypes.size() && isTextType(w.whereTypes[i]))
                parts << QStringLiteral("(%1 IS %2 COLLATE BINARY OR %1 IS %2)").arg(column, mark);
            else
                parts << column + QStringLiteral(" IS ") + mark;
        }
        if (atRowid)
            return QStringLiteral(" WHERE rowid = ?") + (parts.isEmpty() ? QString() : QStringLiteral(" AND ") + parts.join(QStringLiteral(" AND ")));
        return QStringLiteral(" WHERE rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
            .arg(target, parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND ")));
    };
    if (w.kind == RowWrite::Insert) {
        if (w.setColumns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target);
        } else {
            QStringList cols, marks;
            for (const QString &c : w.setColumns) {
                cols << quoteIdent(c);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
    } else if (w.kind == RowWrite::Update) {
        QStringList sets;
        for (const QString &c : w.setColumns)
            sets << quoteIdent(c) + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2").arg(target, sets.join(QStringLiteral(", "))) + whereClause();
    } else {
        sql = QStringLiteral("DELETE FROM %1").arg(target) + whereClause();
    }
    // Taking the statement may empty the cache (and the shapes with it): the shape goes in after.
    sqlite3_stmt *st = cachedStatement(sql);
    if (writeShapes_.size() >= 16)
        writeShapes_.erase(writeShapes_.begin());
    writeShapes_.push_back({w.kind, w.whereIsRowid, atRowid, w.schema, w.table, w.setColumns, w.whereColumns, w.whereTypes, sql, st});
    return writeShapes_.back();
}

std::vector<RowWriteResult> SqliteBackend::writeRows(const std::vector<RowWrite> &writes)
{
    std::vector<RowWriteResult> results;
    startCommand();
    // A statement used and reset at once, so that it holds no lock between writes.
    struct Used {
        sqlite3_stmt *st;
        ~Used() { sqlite3_reset(st); }
    };
    auto run = [&](const QString &sql) {
        Used u{cachedStatement(sql)};
        const int rc = sqlite3_step(u.st);
        if (rc != SQLITE_DONE)
            raiseSqliteError(db_, rc, kSource, sql);
    };
    // Several writes are all or nothing through a savepoint; a single statement is so by itself
    // (SQLite undoes a statement that fails), and one that finds no row has changed nothing.
    // Under the session's write rule (or long work's read tables) a refused row is found after its statement ran: every write
    // then goes through the savepoint that undoes it.
    const bool savepoint = writes.size() > 1 || rowChecksActive();
    if (savepoint)
        run(QStringLiteral("SAVEPOINT zev_write"));
    // A write's statement comes with every parameter Null (see writeShape), so a Null needs no
    // binding. Its texts are made into one UTF-8 buffer and bound without a copy (every
    // statement's bindings are cleared or bound anew before it runs again).
    QByteArray texts;
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // One write by one shape of its statement: the rows it changed.
    auto write = [&](const RowWrite &w, bool atRowid) {
        const WriteShape &shape = writeShape(w, atRowid);
        Used used{shape.stmt};
        sqlite3_stmt *st = used.st;
        const bool sets = w.kind != RowWrite::Delete, wheres = w.kind != RowWrite::Insert;
        qsizetype room = 0;
        for (const auto *values : {sets ? &w.setValues : nullptr, wheres ? &w.whereValues : nullptr})
            if (values)
                for (const vb::Variant &v : *values)
                    if (v.type() == vb::VarType::String)
                        room += utf8.requiredSpace(v.stringValue().size());
        texts.resize(room);
        char *out = texts.data();
        int idx = 1;
        auto bind = [&](const vb::Variant &v, int type) {
            const vb::VarType t = v.type();
            if (t == vb::VarType::Null || t == vb::VarType::Empty || t == vb::VarType::Object) {
                ++idx;
                return;
            }
            if (t != vb::VarType::String) {
                bindSqliteValue(st, idx++, v, type);
                return;
            }
            char *end = utf8.appendToBuffer(out, v.stringValue());
            sqlite3_bind_text(st, idx++, out, int(end - out), SQLITE_STATIC);
            out = end;
        };
        if (sets)
            for (size_t i = 0; i < w.setValues.size(); ++i)
                bind(w.setValues[i], i < w.setTypes.size() ? w.setTypes[i] : -1);
        if (atRowid)
            bindSqliteValue(st, idx++, w.rowidAsRead, adInteger);
        if (wheres)
            for (size_t i = 0; i < w.whereValues.size(); ++i)
                bind(w.whereValues[i], i < w.whereTypes.size() ? w.whereTypes[i] : -1);
        noteRuleTables(db_);
        clearRuleRefusal(db_);
        const int rc = sqlite3_step(st);
        raiseRuleRefusal(db_, shape.sql);
        if (rc != SQLITE_DONE)
            raiseSqliteError(db_, rc, QStringLiteral("db.Recordset"), shape.sql);
        return std::make_pair(long(sqlite3_changes(db_)), shape.sql);
    };
    try {
        for (const RowWrite &w : writes) {
            // A row read with its rowid is looked for there first; where it no longer holds the
            // values it was read with, it is looked for by those values alone, as without it.
            const bool atRowid = w.kind != RowWrite::Insert && !w.whereIsRowid && !w.rowidAsRead.isNull();
            auto [affected, sql] = write(w, atRowid);
            if (affected == 0 && atRowid) {
                const auto again = write(w, false);
                affected = again.first;
                sql = again.second;
            }
            RowWriteResult r;
            r.affected = affected;
            if (w.kind == RowWrite::Insert)
                r.rowid = sqlite3_last_insert_rowid(db_);
            else if (r.affected == 0)
                raiseError(dberr::RowNotFound, QStringLiteral("db.Recordset"),
                           QStringLiteral("Zapisa ni mogoče najti za spremembo: morda ga je medtem spremenil ali izbrisal drug uporabnik."),
                           sql);
            results.push_back(r);
        }
        if (savepoint)
            run(QStringLiteral("RELEASE zev_write"));
    } catch (...) {
        if (savepoint) {
            sqlite3_exec(db_, "ROLLBACK TO zev_write", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE zev_write", nullptr, nullptr, nullptr);
        }
        throw;
    }
    return results;
}

std::vector<vb::Variant> SqliteBackend::readRow(const QString &schema, const QString &table, long long rowid,
                                               const QStringList &columns)
{
    QStringList cols;
    for (const QString &c : columns)
        cols << (c.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ? QStringLiteral("rowid") : quoteIdent(c));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QLatin1Char(',')), qualified(schema, table));
    struct Used {
        sqlite3_stmt *st;
        ~Used() { sqlite3_reset(st); }
    } used{cachedStatement(sql)};
    sqlite3_stmt *st = used.st;
    sqlite3_bind_int64(st, 1, rowid);
    std::vector<vb::Variant> out;
    if (sqlite3_step(st) != SQLITE_ROW)
        return out;
    for (int i = 0; i < columns.size(); ++i) {
        const char *decl = sqlite3_column_decltype(st, i);
        const int type = decl ? adoTypeOfDeclared(QString::fromUtf8(decl)).first : -1;
        if (type < 0) {
            sqlite3_value *v = sqlite3_column_value(st, i);
            out.push_back(nativeValue(v, sqlite3_value_type(v)));
        } else {
            out.push_back(readSqliteValue(st, i, type));
        }
    }
    return out;
}
} // namespace db
