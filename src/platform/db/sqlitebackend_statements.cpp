// The SQLite backend's statements: Jet SQL translated and run, writes to linked tables sent to
// their sources, INSERT … SELECT matched by column names, SELECT INTO made a table.
#include "platform/db/sqlitebackend_p.h"
#include "platform/db/writerule.h"

#include "platform/db/columnsums.h"
#include "platform/db/dberror.h"
#include "platform/db/jetsql.h"
#include "platform/db/jetsql_tokenizer.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <optional>

namespace db {

using namespace sqliteimpl;

namespace {

// Finds the table an INSERT, UPDATE or DELETE statement writes to: [start, end) of its name in
// `sql`, or (-1, -1) when the statement is of another kind or names a schema.
std::pair<int, int> writeTarget(const QString &sql)
{
    int i = 0;
    const int n = sql.size();
    auto skipSpace = [&] {
        while (i < n) {
            if (sql[i].isSpace()) { ++i; continue; }
            if (sql.mid(i, 2) == QLatin1String("--")) { while (i < n && sql[i] != QLatin1Char('\n')) ++i; continue; }
            if (sql.mid(i, 2) == QLatin1String("/*")) { const int e = sql.indexOf(QLatin1String("*/"), i + 2); i = e < 0 ? n : e + 2; continue; }
            break;
        }
    };
    auto word = [&]() -> QString {
        skipSpace();
        const int s = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
        return sql.mid(s, i - s).toUpper();
    };
    const QString first = word();
    if (first == QLatin1String("INSERT") || first == QLatin1String("REPLACE")) {
        int save = i;
        QString w = word();
        if (w == QLatin1String("OR")) { word(); save = i; w = word(); }
        if (w != QLatin1String("INTO")) { i = save; return {-1, -1}; }
    } else if (first == QLatin1String("UPDATE")) {
        const int save = i;
        if (word() == QLatin1String("OR")) word(); else i = save;
    } else if (first == QLatin1String("DELETE")) {
        if (word() != QLatin1String("FROM")) return {-1, -1};
    } else {
        return {-1, -1};
    }
    skipSpace();
    const int start = i;
    if (i < n && (sql[i] == QLatin1Char('"') || sql[i] == QLatin1Char('[') || sql[i] == QLatin1Char('`'))) {
        const QChar close = sql[i] == QLatin1Char('[') ? QLatin1Char(']') : sql[i];
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) { i += 2; continue; }
                ++i;
                break;
            }
            ++i;
        }
    } else {
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
    }
    const int end = i;
    skipSpace();
    if (i < n && sql[i] == QLatin1Char('.'))
        return {-1, -1}; // schema-qualified: written where it says
    return {start, end};
}

QString unquoteIdent(const QString &t)
{
    if (t.size() >= 2 && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('`'))) {
        QString s = t.mid(1, t.size() - 2);
        s.replace(QString(2, t.front()), QString(t.front()));
        return s;
    }
    if (t.size() >= 2 && t.front() == QLatin1Char('['))
        return t.mid(1, t.size() - 2);
    return t;
}

// "INSERT INTO [schema.]table SELECT ..." without a column list: the target's schema and name
// and where the SELECT begins; nullopt for any other statement.
std::optional<InsertSelectTarget> insertSelect(const QString &sql)
{
    int i = 0;
    const int n = sql.size();
    auto skipSpace = [&] { while (i < n && sql[i].isSpace()) ++i; };
    auto word = [&]() -> QString {
        skipSpace();
        const int s = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
        return sql.mid(s, i - s).toUpper();
    };
    auto name = [&]() -> QString {
        skipSpace();
        const int s = i;
        if (i < n && (sql[i] == QLatin1Char('"') || sql[i] == QLatin1Char('[') || sql[i] == QLatin1Char('`'))) {
            const QChar close = sql[i] == QLatin1Char('[') ? QLatin1Char(']') : sql[i];
            ++i;
            while (i < n && sql[i] != close) ++i;
            if (i < n) ++i;
        } else {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
        }
        return unquoteIdent(sql.mid(s, i - s));
    };
    if (word() != QLatin1String("INSERT") || word() != QLatin1String("INTO"))
        return std::nullopt;
    InsertSelectTarget r;
    r.table = name();
    skipSpace();
    if (i < n && sql[i] == QLatin1Char('.')) {
        ++i;
        r.schema = r.table;
        r.table = name();
    }
    skipSpace();
    r.selectStart = i;
    const QString next = word();
    if (r.table.isEmpty() || next != QLatin1String("SELECT"))
        return std::nullopt;
    return r;
}

} // namespace

QStringList SqliteBackend::attachNamedFiles(const TranslatedSql &t)
{
    QStringList attachedHere;
    for (const auto &a : t.attach) {
        Stmt st(prepare(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE SLNOCASE")));
        const QByteArray n = a.first.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            continue;
        // A file named in the statement is looked for in the current folder (as the Jet
        // engine does), then beside the database.
        QString file = vb::findFileNoCase(vb::mapWindowsPath(a.second.trimmed()));
        if (!QFileInfo(file).isFile())
            file = resolveLinkFile(a.second);
        attachDatabase(a.first, QFileInfo(file).isFile() ? QFileInfo(file).absoluteFilePath() : a.second);
        attachedHere << a.first;
    }
    return attachedHere;
}

long SqliteBackend::execute(const QString &jetSql)
{
    const TranslatedSql t = translate(jetSql);
    // DROP TABLE of a linked table removes the link, as Jet does; the source stays.
    if (t.kind == TranslatedSql::Ddl && !t.droppedTable.isEmpty() && links_.count(unquoteIdent(t.droppedTable).toUpper())
        && t.sql.trimmed().startsWith(QLatin1String("DROP TABLE"), Qt::CaseInsensitive)) {
        dropTable(unquoteIdent(t.droppedTable));
        return 0;
    }
    const QStringList attachedHere = attachNamedFiles(t);
    auto detachAll = [&] {
        for (const QString &a : attachedHere)
            detachAlias(a);
    };
    long affected = 0;
    try {
        affected = runTranslated(t.sql, t.kind == TranslatedSql::SelectInto, t.intoTable, &t);
        if (t.kind == TranslatedSql::Ddl) {
            if (!t.createdTable.isEmpty())
                recordCreated(schemaOf(t.createdTable), unqualified(t.createdTable));
            if (!t.droppedTable.isEmpty())
                forgetCreated(schemaOf(t.droppedTable), unqualified(t.droppedTable));
        }
    } catch (...) {
        detachAll();
        throw;
    }
    detachAll();
    return affected;
}

long SqliteBackend::runTranslated(const QString &sql, bool selectInto, const QString &intoTable,
                                  const TranslatedSql *translated)
{
    startCommand();
    const QByteArray u = sql.toUtf8();
    // Several statements, or a SELECT INTO, run as one unit: all or nothing.
    const bool unit = selectInto || sql.contains(QLatin1Char(';'));
    // A unit outside a transaction takes the write lock at its start: one that read first
    // could not upgrade its lock while another connection writes, and would fail at once.
    const bool ownTransaction = unit && sqlite3_get_autocommit(db_);
    if (ownTransaction)
        beginImmediate();
    if (unit)
        exec(QStringLiteral("SAVEPOINT zev_exec"));
    long affected = 0;
    try {
        if (selectInto) {
            Stmt sel(prepare(sql));
            const int n = sqlite3_column_count(sel);
            int rc = sqlite3_step(sel);
            QStringList defs, names, marks;
            // A computed amount the new column cannot hold (money past the range of money, a
            // floating sum past the doubles) is refused by its column, never stored.
            std::vector<ColumnDef> columns(static_cast<size_t>(n));
            std::vector<char> computed(size_t(n), kNotComputed);
            for (int i = 0; i < n; ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(sel, i));
                const char *decl = sqlite3_column_decltype(sel, i);
                int type = -1;
                long size = 0;
                if (decl)
                    std::tie(type, size) = adoTypeOfDeclared(QString::fromUtf8(decl));
                else if (translated && (type = hintedType(*translated, name, i)) >= 0)
                    size = 8; // a date or money expression makes a column of that type
                columns[size_t(i)].name = name;
                if (!decl)
                    computed[size_t(i)] = type == adCurrency ? kComputedMoney : kComputedOther;
                if (type < 0) {
                    const int ct = rc == SQLITE_ROW ? sqlite3_column_type(sel, i) : SQLITE_NULL;
                    type = ct == SQLITE_INTEGER ? adInteger : ct == SQLITE_FLOAT ? adDouble : adVarWChar;
                    size = 255;
                }
                defs << quoteIdent(name) + QLatin1Char(' ') + declaredTypeOfAdo(type, size, false);
                names << quoteIdent(name);
                marks << QStringLiteral("?");
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                raiseSqliteError(db_, rc, kSource, sql);
            // "GK.t", "jetin1.t": the new table goes into that database.
            const QString intoSchema = schemaOf(intoTable), intoName = unqualified(intoTable);
            const QString target = qualified(intoSchema, intoName);
            exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, defs.join(QStringLiteral(", "))));
            Stmt ins(prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(target, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
            noteRuleTables(db_);
            clearRuleRefusal(db_);
            while (rc == SQLITE_ROW) {
                refuseUnheldComputed(sel, columns, computed);
                for (int i = 0; i < n; ++i)
                    sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
                const int irc = sqlite3_step(ins);
                raiseRuleRefusal(db_, sql);
                if (irc != SQLITE_DONE)
                    raiseSqliteError(db_, irc, kSource, sql);
                sqlite3_reset(ins);
                ++affected;
                rc = sqlite3_step(sel);
            }
            if (rc != SQLITE_DONE)
                raiseSqliteError(db_, rc, kSource, sql);
            recordCreated(intoSchema, intoName);
        } else {
            const char *p = u.constData();
            while (p && *p) {
                const char *tail = nullptr;
                sqlite3_stmt *raw = nullptr;
                // A write to a linked table goes to its source table.
                const QString piece = QString::fromUtf8(p);
                const auto target = writeTarget(piece);
                QByteArray rewritten;
                if (target.first >= 0) {
                    const QString name = unquoteIdent(piece.mid(target.first, target.second - target.first));
                    const auto it = links_.find(name.toUpper());
                    if (it != links_.end() && !it->second.alias.isEmpty()) {
                        QString s = piece;
                        s.replace(target.first, target.second - target.first,
                                  qualified(it->second.alias, it->second.sourceTable));
                        rewritten = s.toUtf8();
                    }
                }
                // Jet appends the rows of INSERT INTO t SELECT ... by column name.
                if (rewritten.isEmpty()) {
                    const QString &stmt = piece;
                    if (const auto ins = insertSelect(stmt)) {
                        const QString named = namedInsert(*ins, stmt);
                        if (!named.isEmpty())
                            rewritten = named.toUtf8();
                    }
                }
                // A statement that reads a file left unconverted reads it without its text indexes:
                // this statement alone is rewritten, the rest of the text is found after it as before.
                if (!textIndexed_.isEmpty()) {
                    const QByteArray base = rewritten.isEmpty() ? QByteArray(p) : rewritten;
                    sqlite3_stmt *probe = nullptr;
                    const char *end = nullptr;
                    if (sqlite3_prepare_v2(db_, base.constData(), -1, &probe, &end) == SQLITE_OK && probe && end) {
                        const QString first = QString::fromUtf8(base.constData(), int(end - base.constData()));
                        const QString unindexed = withoutTextIndexes(first);
                        if (unindexed != first)
                            rewritten = unindexed.toUtf8() + QByteArray(end);
                    }
                    sqlite3_finalize(probe);
                }
                const char *src = rewritten.isEmpty() ? p : rewritten.constData();
                int rc = sqlite3_prepare_v2(db_, src, -1, &raw, &tail);
                if (rc != SQLITE_OK) {
                    sqlite3_finalize(raw);
                    raiseSqliteError(db_, rc, kSource, sql);
                }
                if (!raw) { // only blanks or a comment were left
                    break;
                }
                Stmt st(raw);
                const bool writes = !sqlite3_stmt_readonly(st);
                AmountWatch watch;
                if (writes)
                    watch.tables = amountColumns(db_, QString::fromUtf8(src, int(tail - src)));
                if (!watch.tables.empty() || (writes && rowChecksActive())) {
                    runWatched(db_, st, watch, &amountWatch_, !unit, sql);
                } else {
                    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    }
                    if (rc != SQLITE_DONE)
                        raiseSqliteError(db_, rc, kSource, sql);
                }
                if (writes)
                    affected += sqlite3_changes(db_);
                // Continue after this statement in the original text.
                if (rewritten.isEmpty()) {
                    p = tail;
                } else {
                    const int consumed = static_cast<int>(tail - rewritten.constData());
                    const QString rest = QString::fromUtf8(rewritten.constData() + consumed);
                    // Find the same rest in the original (the rewrite only changed the name).
                    const QByteArray restU = rest.toUtf8();
                    p = u.constData() + (u.size() - restU.size());
                }
            }
        }
        if (unit)
            exec(QStringLiteral("RELEASE zev_exec"));
        if (ownTransaction && !sqlite3_get_autocommit(db_))
            exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (unit) {
            sqlite3_exec(db_, "ROLLBACK TO zev_exec", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE zev_exec", nullptr, nullptr, nullptr);
        }
        if (ownTransaction && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return affected;
}

QString SqliteBackend::namedInsert(const InsertSelectTarget &target, const QString &statement)
{
    // The statement may be followed by others: the SELECT ends where SQLite's parse ends.
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const QByteArray select = statement.mid(target.selectStart).toUtf8();
    if (sqlite3_prepare_v2(db_, select.constData(), select.size(), &raw, &tail) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return {}; // let the engine report the fault on the whole statement
    }
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(raw); ++c)
        names << QString::fromUtf8(sqlite3_column_name(raw, c));
    const int selectBytes = static_cast<int>(tail - select.constData());
    sqlite3_finalize(raw);
    const QString schema = target.schema.isEmpty() ? QStringLiteral("main") : target.schema;
    QStringList targetColumns;
    {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(target.table))));
        while (sqlite3_step(st) == SQLITE_ROW)
            targetColumns << columnText(st, 1);
    }
    if (targetColumns.isEmpty())
        return {};
    QStringList cols;
    for (const QString &n : names) {
        const QString bare = n.section(QLatin1Char('.'), -1);
        bool found = false;
        for (const QString &t : targetColumns)
            if (t.compare(bare, Qt::CaseInsensitive) == 0) {
                cols << quoteIdent(t);
                found = true;
                break;
            }
        if (!found)
            raiseError(dberr::UnknownColumn, kSource,
                       QStringLiteral("Ciljna tabela %1 nima polja %2.").arg(target.table, bare), statement);
    }
    const QString selectText = QString::fromUtf8(select.constData(), selectBytes);
    const QString rest = QString::fromUtf8(select.constData() + selectBytes);
    return QStringLiteral("INSERT INTO %1 (%2) %3").arg(qualified(schema, target.table), cols.join(QStringLiteral(", ")), selectText) + rest;
}

ColumnKind SqliteBackend::columnKind(const QString &schema, const QString &table, const QString &column)
{
    const QByteArray t = table.toUtf8(), s = schema.toUtf8();
    auto bind = [&](sqlite3_stmt *st) {
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        if (schema.isEmpty())
            sqlite3_bind_null(st, 2);
        else
            sqlite3_bind_text(st, 2, s.constData(), int(s.size()), SQLITE_STATIC);
    };
    sqlite3_stmt *raw = nullptr;
    // With the text of the view the name stands for, if it is one.
    const QByteArray infoSql =
        QStringLiteral("SELECT name, type, pk, (SELECT sql FROM %1.sqlite_master WHERE type = 'view' AND "
                       "upper(name) = upper(?1)) FROM pragma_table_info(?1, ?2)")
            .arg(schema.isEmpty() ? QStringLiteral("main") : quoteIdent(schema))
            .toUtf8();
    if (sqlite3_prepare_v2(db_, infoSql.constData(), int(infoSql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return ColumnKind::Unknown;
    }
    Stmt info(raw);
    bind(info);
    int keys = 0;
    bool integerKey = false;
    bool unionView = false;
    QString viewSql;
    int position = -1; // the column's place among the view's
    std::optional<QString> declared;
    static const QRegularExpression unionWord(QStringLiteral("\\bUNION\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int row = 0; sqlite3_step(info) == SQLITE_ROW; ++row) {
        const bool named = columnText(info, 0).compare(column, Qt::CaseInsensitive) == 0;
        if (named) {
            declared = columnText(info, 1);
            viewSql = columnText(info, 3);
            unionView = viewSql.contains(unionWord);
            position = row;
        }
        if (sqlite3_column_int(info, 2) > 0) {
            ++keys;
            integerKey = named && columnText(info, 1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
    }
    // A column computed by a view has no declared type; a view joining queries by UNION
    // declares its first query's types, which the others' values need not have (numbers under a
    // column of texts): it is of a kind where every query's column declares that kind, else
    // what it holds is known from its values only.
    if (!declared || declared->isEmpty())
        return ColumnKind::Unknown;
    if (unionView)
        return unionViewColumnKind(schema, viewSql, position);
    // SQLite's rule of the row identity: the one column of the primary key, declared exactly
    // INTEGER, of a table with a rowid, unless declared "PRIMARY KEY DESC" on the column (which
    // leaves the key an index of its own). Both exceptions show as an index made for the key.
    if (keys == 1 && integerKey) {
        raw = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_index_list(?1, ?2) WHERE origin = 'pk'", -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return ColumnKind::Other;
        }
        Stmt indexes(raw);
        bind(indexes);
        if (sqlite3_step(indexes) == SQLITE_DONE)
            return ColumnKind::RowIdentity;
    }
    return kindOfDeclared(*declared);
}

ColumnKind SqliteBackend::kindOfDeclared(const QString &declared)
{
    if (declared.isEmpty())
        return ColumnKind::Unknown;
    if (adoTypeOfDeclared(declared).first == adDate)
        return ColumnKind::Date;
    // SQLite's affinity of a declared type: INT first, then CHAR, CLOB or TEXT for texts.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return ColumnKind::Other;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

ColumnKind SqliteBackend::unionViewColumnKind(const QString &schema, const QString &viewSql, int position)
{
    // The view's queries name the tables of its own file: those of another file are not asked.
    if (!schema.isEmpty())
        return ColumnKind::Unknown;
    // The view's queries: its text after "AS", split at UNION outside parentheses.
    std::vector<jetsql::Token> tokens;
    try {
        tokens = jetsql::tokenize(viewSql);
    } catch (const vb::Error &) {
        return ColumnKind::Unknown;
    }
    QStringList parts;
    int depth = 0, start = -1;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const jetsql::Token &t = tokens[i];
        if (t.isSymbol("("))
            ++depth;
        else if (t.isSymbol(")"))
            --depth;
        else if (depth == 0 && start < 0 && t.isWord("AS"))
            start = t.position + 2;
        else if (depth == 0 && start >= 0 && t.isWord("UNION")) {
            parts << viewSql.mid(start, t.position - start);
            start = t.position + 5;
            if (i + 1 < tokens.size() && tokens[i + 1].isWord("ALL"))
                start = tokens[i + 1].position + 3;
        }
    }
    if (start < 0 || position < 0)
        return ColumnKind::Unknown;
    parts << viewSql.mid(start);
    std::optional<ColumnKind> kind;
    for (const QString &part : parts) {
        const QByteArray utf8 = part.trimmed().toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return ColumnKind::Unknown;
        }
        Stmt st(raw);
        if (position >= sqlite3_column_count(st))
            return ColumnKind::Unknown;
        const char *type = sqlite3_column_decltype(st, position);
        const ColumnKind partKind = kindOfDeclared(type ? QString::fromUtf8(type) : QString());
        if (partKind == ColumnKind::Unknown || (kind && *kind != partKind))
            return ColumnKind::Unknown;
        kind = partKind;
    }
    return kind.value_or(ColumnKind::Unknown);
}

TranslatedSql SqliteBackend::translate(const QString &jetSql)
{
    return translateJetSql(jetSql, [this](const QString &schema, const QString &table, const QString &column) {
        return columnKind(schema, table, column);
    });
}

} // namespace db
