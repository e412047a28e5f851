// Jet SQL → SQLite: CREATE, DROP and ALTER TABLE and the column types of a definition.
#include "platform/db/jetsql_translator.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace db::jetsql {

// ---- definitions ---------------------------------------------------------------------------------

namespace {

// The declared SQLite type of a Jet type (the declared type decides the affinity and how the
// layer reads the column).
QString declaredType(const QString &upper, const QString &size, bool &counter, bool &known)
{
    // Both out parameters get a value before the first return, so the caller can read them on each
    // path. The comparisons below are exact, so the type word must arrive in upper case.
    counter = false;
    known = true;
    static const QSet<QString> texts = {QStringLiteral("TEXT"), QStringLiteral("VARCHAR"), QStringLiteral("CHAR"),
                                        QStringLiteral("CHARACTER"), QStringLiteral("STRING"),
                                        QStringLiteral("ALPHANUMERIC"), QStringLiteral("NCHAR"),
                                        QStringLiteral("NVARCHAR"), QStringLiteral("NATIONAL")};
    // The size matters to this group alone: TEXT(30) becomes VARCHAR(30) and a bare TEXT becomes
    // VARCHAR(255). SQLite does not enforce the length; it stays in the declared type. The
    // collation in the declaration makes comparisons and indexes on the column follow SLNOCASE
    // without naming it in each query.
    if (texts.contains(upper))
        return QStringLiteral("VARCHAR(%1) COLLATE SLNOCASE").arg(size.isEmpty() ? QStringLiteral("255") : size);
    if (upper == QLatin1String("MEMO") || upper == QLatin1String("LONGTEXT") || upper == QLatin1String("LONGCHAR") ||
        upper == QLatin1String("NOTE") || upper == QLatin1String("NTEXT"))
        return QStringLiteral("LONGTEXT COLLATE SLNOCASE");
    if (upper == QLatin1String("CURRENCY") || upper == QLatin1String("MONEY"))
        return QStringLiteral("CURRENCY");
    if (upper == QLatin1String("DATETIME") || upper == QLatin1String("DATE") || upper == QLatin1String("TIME") ||
        upper == QLatin1String("TIMESTAMP"))
        return QStringLiteral("DATETIME");
    if (upper == QLatin1String("YESNO") || upper == QLatin1String("BIT") || upper == QLatin1String("LOGICAL") ||
        upper == QLatin1String("LOGICAL1") || upper == QLatin1String("BOOLEAN"))
        return QStringLiteral("BIT");
    if (upper == QLatin1String("BYTE") || upper == QLatin1String("INTEGER1") || upper == QLatin1String("TINYINT"))
        return QStringLiteral("BYTE");
    if (upper == QLatin1String("SHORT") || upper == QLatin1String("SMALLINT") || upper == QLatin1String("INTEGER2"))
        return QStringLiteral("SMALLINT");
    if (upper == QLatin1String("LONG") || upper == QLatin1String("INT") || upper == QLatin1String("INTEGER") ||
        upper == QLatin1String("INTEGER4"))
        return QStringLiteral("INTEGER");
    // SQLite accepts AUTOINCREMENT only directly after INTEGER PRIMARY KEY, so the key is part of
    // the type text here. The counter flag tells the callers that the column already is the key
    // and that a second PRIMARY KEY must not be written.
    if (upper == QLatin1String("COUNTER") || upper == QLatin1String("AUTOINCREMENT") || upper == QLatin1String("IDENTITY")) {
        counter = true;
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    // SQLite derives affinity from parts of the declared name: SINGLE contains none of those it
    // looks for and gets NUMERIC, while DOUBLE below gets REAL. Renaming a returned type can
    // therefore change how values are stored.
    if (upper == QLatin1String("SINGLE") || upper == QLatin1String("REAL") || upper == QLatin1String("FLOAT4") ||
        upper == QLatin1String("IEEESINGLE"))
        return QStringLiteral("SINGLE");
    if (upper == QLatin1String("DOUBLE") || upper == QLatin1String("FLOAT") || upper == QLatin1String("FLOAT8") ||
        upper == QLatin1String("NUMBER") || upper == QLatin1String("NUMERIC") || upper == QLatin1String("IEEEDOUBLE") ||
        upper == QLatin1String("DECIMAL") || upper == QLatin1String("DEC"))
        return QStringLiteral("DOUBLE");
    if (upper == QLatin1String("LONGBINARY") || upper == QLatin1String("OLEOBJECT") || upper == QLatin1String("GENERAL") ||
        upper == QLatin1String("IMAGE") || upper == QLatin1String("BINARY") || upper == QLatin1String("VARBINARY"))
        return QStringLiteral("BLOB");
    if (upper == QLatin1String("GUID") || upper == QLatin1String("UNIQUEIDENTIFIER"))
        return QStringLiteral("VARCHAR(38) COLLATE SLNOCASE");
    // An unknown word is reported through the flag, not an error, because the caller holds the
    // token position needed for the message.
    known = false;
    return {};
}

} // namespace

// Translates the one column described by tokens a up to but not including b. The returned text
// goes inside CREATE TABLE or after ADD COLUMN; indexes that SQLite needs as separate statements
// are appended to extra, and the caller must run them after the table or column exists. They name
// the table without a schema.
QString Translator::columnDefinition(int a, int b, const QString &table, QStringList &extra, bool &counter,
                                     QStringList &primaryColumns)
{
    const Token &name = t_[a];
    if (name.kind != Token::Word && name.kind != Token::Bracketed)
        fail(QStringLiteral("Pričakovano je ime stolpca."), a);
    if (a + 1 >= b || t_[a + 1].kind != Token::Word)
        fail(QStringLiteral("Manjka vrsta stolpca %1.").arg(unbracket(name.text)), a);
    int p = a + 1;
    QString typeWord = t_[p].upper;
    ++p;
    // Of a two-word type the first word alone picks the SQLite type and the second is stepped
    // over: NATIONAL CHAR(10) is looked up as NATIONAL and gives VARCHAR(10).
    if ((typeWord == QLatin1String("DOUBLE") && word(p, "PRECISION")) ||
        (typeWord == QLatin1String("CHARACTER") && word(p, "VARYING")) ||
        (typeWord == QLatin1String("NATIONAL") && (word(p, "CHAR") || word(p, "CHARACTER"))))
        ++p;
    QString size;
    if (p < b && symbol(p, "(")) {
        // A size counts only when the first item in the parentheses is a single number token.
        // DECIMAL(10, 2) yields the size 10, which declaredType ignores for numbers; the scale is
        // dropped. Either way p moves past the closing parenthesis.
        auto parts = splitCommas(p + 1, match_[p]);
        if (!parts.empty() && parts[0].second == parts[0].first + 1 && t_[parts[0].first].kind == Token::Number)
            size = t_[parts[0].first].text;
        p = match_[p] + 1;
    }
    bool known = false;
    QString type = declaredType(typeWord, size, counter, known);
    if (!known)
        fail(QStringLiteral("Neznana vrsta stolpca: %1.").arg(t_[a + 1].text), a + 1);
    QString out = quoteName(name) + QLatin1Char(' ') + type;
    // The clauses after the type may come in any order, one per turn. Each branch has to move p
    // forward or fail, otherwise the loop would not end.
    while (p < b) {
        if (word(p, "NOT") && word(p + 1, "NULL")) {
            out += QStringLiteral(" NOT NULL");
            p += 2;
        } else if (word(p, "NULL")) {
            ++p;
        } else if (word(p, "DEFAULT")) {
            int end = p + 1;
            // The value has no closing mark, so it runs until a word that opens another clause. In
            // "DEFAULT 5 NOT NULL" the end stops at NOT, the value is 5, and the next turn reads
            // NOT NULL. A new column clause must be added to this list too, or it would be
            // swallowed by the value.
            while (end < b && !word(end, "NOT") && !word(end, "NULL") && !word(end, "CONSTRAINT") &&
                   !word(end, "PRIMARY") && !word(end, "UNIQUE") && !word(end, "REFERENCES") && !word(end, "WITH"))
                end = next(end);
            if (end == p + 1)
                fail(QStringLiteral("Manjka privzeta vrednost."), p);
            // The value goes through the ordinary expression translation. The parentheses around
            // it are required, since SQLite takes only plain literals and signed numbers as a
            // default without them.
            Operand value = expression(p + 1, end);
            out += QStringLiteral(" DEFAULT (") + value.text + QLatin1Char(')');
            p = end;
        } else if (word(p, "CONSTRAINT") || word(p, "PRIMARY") || word(p, "UNIQUE")) {
            QString indexName;
            if (word(p, "CONSTRAINT")) {
                if (p + 1 >= b)
                    fail(QStringLiteral("Manjka ime omejitve."), p);
                indexName = unbracket(t_[p + 1].text);
                p += 2;
            }
            if (word(p, "PRIMARY") && word(p + 1, "KEY")) {
                primaryColumns = {quoteName(name)};
                // A counter's type text already holds PRIMARY KEY, and SQLite refuses a table with
                // two. "id COUNTER PRIMARY KEY" therefore adds nothing to the column here, only
                // the unique index below.
                if (!counter)
                    out += QStringLiteral(" PRIMARY KEY");
                // The key also gets an index under its Jet name, or PrimaryKey when it has none,
                // because DROP INDEX and DROP CONSTRAINT build the same sqliteIndexName to find
                // it. Index names in SQLite are shared by a whole database, hence the table is
                // passed along with the name.
                if (!indexName.isEmpty())
                    extra << QStringLiteral("CREATE UNIQUE INDEX [%1] ON %2 (%3)")
                                 .arg(sqliteIndexName(table, indexName), QStringLiteral("[%1]").arg(table), quoteName(name));
                else
                    extra << QStringLiteral("CREATE UNIQUE INDEX [%1] ON %2 (%3)")
                                 .arg(sqliteIndexName(table, QStringLiteral("PrimaryKey")),
                                      QStringLiteral("[%1]").arg(table), quoteName(name));
                p += 2;
            } else if (word(p, "UNIQUE")) {
                // A named UNIQUE becomes an index of its own so that it can be dropped by name
                // later; the index SQLite makes for an inline UNIQUE cannot be dropped.
                if (!indexName.isEmpty())
                    extra << QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3)")
                                 .arg(sqliteIndexName(table, indexName), table, quoteName(name));
                else
                    out += QStringLiteral(" UNIQUE");
                ++p;
            } else if (word(p, "REFERENCES")) {
                // Jet relationships are not kept: skip the referenced table and columns.
                p += 2;
                if (symbol(p, "("))
                    p = match_[p] + 1;
            } else {
                fail(QStringLiteral("Neznana omejitev stolpca."), p);
            }
        } else if (word(p, "REFERENCES")) {
            p += 2;
            if (symbol(p, "("))
                p = match_[p] + 1;
        } else if (word(p, "WITH") && (word(p + 1, "COMPRESSION") || word(p + 1, "COMP"))) {
            // The compression option is accepted and leaves no trace in the output.
            p += 2;
        } else {
            fail(QStringLiteral("Nepričakovano besedilo v opisu stolpca."), p);
        }
    }
    return out;
}

// Works on the tokens after CREATE and may return several statements joined by "; ", the table
// first because the indexes refer to it.
QString Translator::createStatement()
{
    const int n = int(t_.size());
    int p = 1;
    bool unique = false;
    // UNIQUE belongs to an index only: "CREATE UNIQUE TABLE" skips the table branch and reaches
    // the error at the end.
    if (word(p, "UNIQUE")) {
        unique = true;
        ++p;
    }
    if (word(p, "TABLE") && !unique) {
        ++p;
        int nameEnd = p;
        while (nameEnd < n && !symbol(nameEnd, "("))
            ++nameEnd;
        if (nameEnd == p || nameEnd == n)
            fail(QStringLiteral("CREATE TABLE potrebuje ime in stolpce v oklepaju."), p);
        // Three tokens before the parenthesis mean schema.table. SQLite wants the schema of an
        // index in front of the index name and refuses it after ON, so the prefix is kept apart
        // from the bare table name.
        QString schemaPrefix;
        if (nameEnd - p == 3 && symbol(p + 1, "."))
            schemaPrefix = quoteName(t_[p]) + QLatin1Char('.');
        QString table = unbracket(t_[nameEnd - 1].text);
        out_.createdTable = schemaPrefix.isEmpty() ? table : unbracket(t_[p].text) + QLatin1Char('.') + table;
        const int close = match_[nameEnd];
        if (close != n - 1)
            fail(QStringLiteral("Nepričakovano besedilo za opisom tabele."), close + 1);
        // Jet may mix keys and columns in the list, but SQLite requires the table constraints
        // after the last column. They are collected separately and joined in that order.
        QStringList columns, extra, constraints;
        QStringList primaryColumns;
        QString primaryName;
        bool hasCounter = false;
        QString counterColumn;
        for (const auto &[s, e] : splitCommas(nameEnd + 1, close)) {
            if (s == e)
                fail(QStringLiteral("Prazen opis stolpca."), s);
            int q = s;
            QString constraintName;
            if (word(q, "CONSTRAINT")) {
                constraintName = unbracket(t_[q + 1].text);
                q += 2;
            }
            bool primary = word(q, "PRIMARY") && word(q + 1, "KEY");
            bool uniqueKey = word(q, "UNIQUE");
            if (primary || uniqueKey) {
                int open = primary ? q + 2 : q + 1;
                if (!symbol(open, "("))
                    fail(QStringLiteral("Ključ potrebuje stolpce v oklepaju."), q);
                QStringList cols;
                // A direction after a key column is cut off: "a DESC" gives just a. CREATE INDEX
                // below does keep DESC.
                for (const auto &[cs, ce] : splitCommas(open + 1, match_[open]))
                    cols << nameChain(cs, word(ce - 1, "ASC") || word(ce - 1, "DESC") ? ce - 1 : ce);
                if (primary) {
                    // The key is only noted here, because a counter column may still follow in the
                    // list and decides whether PRIMARY KEY is written at all.
                    primaryColumns = cols;
                    primaryName = constraintName.isEmpty() ? QStringLiteral("PrimaryKey") : constraintName;
                } else if (!constraintName.isEmpty()) {
                    extra << QStringLiteral("CREATE UNIQUE INDEX %1[%2] ON [%3] (%4)")
                                 .arg(schemaPrefix, sqliteIndexName(table, constraintName), table, cols.join(QStringLiteral(", ")));
                } else {
                    constraints << QStringLiteral("UNIQUE (%1)").arg(cols.join(QStringLiteral(", ")));
                }
                continue;
            }
            if (word(q, "FOREIGN") || word(q, "CHECK"))
                continue; // relationships and checks are not kept
            bool counter = false;
            QStringList columnPrimary;
            QStringList columnExtra;
            columns << columnDefinition(s, e, table, columnExtra, counter, columnPrimary);
            // columnDefinition knows no schema, so the prefix is inserted into its finished text.
            // This relies on the exact opening "CREATE UNIQUE INDEX [" there; if the two wordings
            // part, the index loses its schema.
            for (QString &x : columnExtra) {
                if (!schemaPrefix.isEmpty())
                    x.replace(QStringLiteral("CREATE UNIQUE INDEX ["), QStringLiteral("CREATE UNIQUE INDEX ") + schemaPrefix + QLatin1Char('['));
                extra << x;
            }
            // Each counter brings its own PRIMARY KEY, so a second one is refused here in words
            // before SQLite would reject the table.
            if (counter) {
                if (hasCounter)
                    fail(QStringLiteral("Tabela ima lahko le en števec."), s);
                hasCounter = true;
                counterColumn = quoteName(t_[s]);
            }
        }
        if (!primaryColumns.isEmpty()) {
            // The key is kept as a unique index under its Jet name; SQLite's own key only
            // when no counter column already is the key.
            extra << QStringLiteral("CREATE UNIQUE INDEX %1[%2] ON [%3] (%4)")
                         .arg(schemaPrefix, sqliteIndexName(table, primaryName), table, primaryColumns.join(QStringLiteral(", ")));
            if (!hasCounter)
                constraints << QStringLiteral("PRIMARY KEY (%1)").arg(primaryColumns.join(QStringLiteral(", ")));
        }
        QString out = QStringLiteral("CREATE TABLE ") + nameChain(p, nameEnd) + QStringLiteral(" (") +
                      (columns + constraints).join(QStringLiteral(", ")) + QLatin1Char(')');
        for (const QString &x : extra)
            out += QStringLiteral("; ") + x;
        return out;
    }
    if (word(p, "INDEX")) {
        ++p;
        // ON must come right after a one-token index name.
        const int on = findWord(p, n, "ON");
        if (on != p + 1 || on + 1 >= n)
            fail(QStringLiteral("CREATE INDEX potrebuje ime in ON tabela."), p);
        QString indexName = unbracket(t_[p].text);
        int open = on + 1;
        while (open < n && !symbol(open, "("))
            ++open;
        if (open == n)
            fail(QStringLiteral("Indeks potrebuje stolpce v oklepaju."), on);
        QString schemaPrefix;
        if (open - (on + 1) == 3 && symbol(on + 2, "."))
            schemaPrefix = quoteName(t_[on + 1]) + QLatin1Char('.');
        QString table = unbracket(t_[open - 1].text);
        QStringList cols;
        for (const auto &[cs, ce] : splitCommas(open + 1, match_[open])) {
            bool descending = word(ce - 1, "DESC");
            int end = (word(ce - 1, "ASC") || descending) ? ce - 1 : ce;
            cols << nameChain(cs, end) + (descending ? QStringLiteral(" DESC") : QString());
        }
        int q = match_[open] + 1;
        // Among the options only PRIMARY has an effect, and it makes the index unique; the table's
        // own key stays as it was. Other words after WITH are passed over.
        if (word(q, "WITH")) {
            for (int k = q + 1; k < n; ++k)
                if (t_[k].isWord("PRIMARY"))
                    unique = true;
        } else if (q < n) {
            fail(QStringLiteral("Nepričakovano besedilo za opisom indeksa."), q);
        }
        return QStringLiteral("CREATE %1INDEX %2[%3] ON [%4] (%5)")
            .arg(unique ? QStringLiteral("UNIQUE ") : QString(), schemaPrefix, sqliteIndexName(table, indexName), table,
                 cols.join(QStringLiteral(", ")));
    }
    fail(QStringLiteral("Neznan stavek CREATE."), p);
}

QString Translator::dropStatement()
{
    const int n = int(t_.size());
    if (word(1, "TABLE")) {
        if (n < 3)
            fail(QStringLiteral("DROP TABLE potrebuje ime tabele."), 1);
        // Five tokens with a dot are DROP TABLE schema.table; the name is recorded unquoted, in
        // the same form as createdTable.
        out_.droppedTable = n == 5 && symbol(3, ".") ? unbracket(t_[2].text) + QLatin1Char('.') + unbracket(t_[4].text)
                                                      : unbracket(t_[2].text);
        return QStringLiteral("DROP TABLE ") + nameChain(2, n);
    }
    if (word(1, "INDEX")) {
        const int on = findWord(2, n, "ON");
        if (on != 3 || on + 1 >= n)
            fail(QStringLiteral("DROP INDEX potrebuje ime in ON tabela."), 1);
        // SQLite's DROP INDEX has no ON part. The table serves only to rebuild the index name, and
        // its schema moves in front of that name.
        QString schemaPrefix;
        if (n - (on + 1) == 3 && symbol(on + 2, "."))
            schemaPrefix = quoteName(t_[on + 1]) + QLatin1Char('.');
        return QStringLiteral("DROP INDEX %1[%2]").arg(schemaPrefix, sqliteIndexName(unbracket(t_[n - 1].text), unbracket(t_[2].text)));
    }
    fail(QStringLiteral("Neznan stavek DROP."), 1);
}

QString Translator::alterStatement()
{
    const int n = int(t_.size());
    if (!word(1, "TABLE") || n < 4)
        fail(QStringLiteral("Neznan stavek ALTER."), 1);
    int p = 2;
    int nameEnd = p + 1;
    if (symbol(nameEnd, "."))
        nameEnd += 2;
    QString target = nameChain(p, nameEnd);
    QString table = unbracket(t_[nameEnd - 1].text);
    p = nameEnd;
    QStringList statements;
    if (word(p, "ADD")) {
        ++p;
        if (word(p, "CONSTRAINT")) {
            QString constraintName = unbracket(t_[p + 1].text);
            int q = p + 2;
            bool primary = word(q, "PRIMARY");
            int open = primary ? q + 2 : q + 1;
            if (!(primary || word(q, "UNIQUE")) || !symbol(open, "("))
                fail(QStringLiteral("Podprti sta le omejitvi PRIMARY KEY in UNIQUE."), q);
            // SQLite cannot add a key to an existing table, so PRIMARY KEY and UNIQUE both become
            // a unique index, which fails if the rows already hold duplicates. expression() treats
            // commas as boundaries and so returns the whole column list.
            return QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3)")
                .arg(sqliteIndexName(table, constraintName), table, expression(open + 1, match_[open]).text);
        }
        if (word(p, "COLUMN"))
            ++p;
        // SQLite adds one column per statement: "ADD COLUMN a LONG, b TEXT(20)" becomes two ALTER
        // TABLE statements, each followed by the indexes of its column.
        for (const auto &[s, e] : splitCommas(p, n)) {
            QStringList extra, primary;
            bool counter = false;
            QString column = columnDefinition(s, e, table, extra, counter, primary);
            // A counter would carry PRIMARY KEY, which SQLite does not allow in ADD COLUMN.
            if (counter)
                fail(QStringLiteral("Števca ni mogoče dodati obstoječi tabeli."), s);
            statements << QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" ADD COLUMN ") + column;
            statements << extra;
        }
        out_.kind = TranslatedSql::Ddl;
        return statements.join(QStringLiteral("; "));
    }
    if (word(p, "DROP")) {
        ++p;
        // Foreign keys and checks leave no index behind when a table is created, so dropping one
        // by name must pass quietly; IF EXISTS provides for that.
        if (word(p, "CONSTRAINT"))
            return QStringLiteral("DROP INDEX IF EXISTS [%1]").arg(sqliteIndexName(table, unbracket(t_[p + 1].text)));
        if (word(p, "COLUMN"))
            ++p;
        // Exactly one token may remain, so a list of columns is refused.
        if (p + 1 != n)
            fail(QStringLiteral("DROP COLUMN potrebuje eno ime stolpca."), p);
        return QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" DROP COLUMN ") + quoteName(t_[p]);
    }
    fail(QStringLiteral("Spreminjanje vrste stolpca ni podprto."), p);
}

} // namespace db::jetsql
