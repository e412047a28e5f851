#pragma once
// The SQLite backend: a database file opened with the Jet extensions, Jet SQL translated,
// attached (linked) tables made reachable, edits written back.
#include "platform/db/backend.h"
#include "platform/db/jetsql.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>

struct sqlite3;
struct sqlite3_stmt;
typedef struct sqlite3_value sqlite3_value;

namespace db {

namespace sqliteimpl {
struct AmountWatch;
}

// The target of an INSERT INTO ... SELECT without a column list.
struct InsertSelectTarget {
    QString schema, table;
    int selectStart = 0; // where the SELECT begins in the statement
};

class SqliteBackend : public Backend {
public:
    // Opens an existing file (never creates one). `exclusive`: no other connection may open it
    // while this one is open. Throws vb::Error.
    SqliteBackend(const QString &file, bool exclusive, int commandTimeout);
    ~SqliteBackend() override;

    void close() override;
    bool isSqlite() const override { return true; }
    sqlite3 *handle() const { return db_; }
    const QString &file() const { return file_; }

    long execute(const QString &jetSql) override;
    RowData query(const QString &jetSql) override;
    RowData queryForWriting(const QString &jetSql) override;
    std::optional<RowData> queryWindow(const QString &jetSql, long long offset, long limit, long long rowsInAll) override;
    std::optional<long long> findRow(const QString &jetSql, long long from, bool backward,
                                     std::optional<long long> rowid) override;
    RowData openTable(const QString &table, const QString &orderByIndex = {}) override;
    RowData openTableRange(const QString &table, const QStringList &columns, const std::vector<vb::Variant> &values) override;

    std::optional<GroupedRows> groupedQuery(const QString &jetSql, const QStringList &by,
                                            const std::vector<GroupAggregate> &aggregates) override;

    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

    std::vector<RowWriteResult> writeRows(const std::vector<RowWrite> &writes) override;
    std::vector<vb::Variant> readRow(const QString &schema, const QString &table, long long rowid,
                                     const QStringList &columns) override;

    std::vector<CatalogTableInfo> tables() override;
    std::vector<CatalogColumnInfo> columns(const QString &table) override;
    std::vector<CatalogIndexInfo> indexes(const QString &table) override;
    void createTable(const QString &table, const std::vector<NewColumn> &columns) override;
    void dropTable(const QString &table) override;
    void createIndex(const QString &table, const CatalogIndexInfo &index) override;
    vb::Variant dateCreated(const QString &table) override;

    bool supportsSeek() const override { return true; }

    void attachDatabase(const QString &alias, const QString &file) override;
    void detachDatabase(const QString &alias) override;
    void attachDatabaseWhenUsed(const QString &alias, const QString &file) override;
    void finishOpening() override;
    bool needsFinishedOpening(const QString &statement) override;
    void setCommandTimeout(int seconds) override;

    // Re-reads _links: attaches each source file and makes a view for each link.
    void loadLinks();
    // Rewrites one link's row in _links and makes it reachable again.
    void relink(const QString &linkName, const QString &sourceFile, const QString &sourceTable);
    void createLink(const QString &linkName, const QString &sourceFile, const QString &sourceTable);

    // Runs SQLite SQL (several statements allowed) without translation.
    void exec(const QString &sql);

    // Where a table really lives: a linked table resolves to (alias, source table).
    std::pair<QString, QString> resolveTable(const QString &table) const;

private:
    struct LinkInfo {
        QString name;
        QString sourceFile;   // as stored
        QString sourceTable;
        QString alias;        // attached schema; empty when the source could not be attached
    };

    sqlite3_stmt *prepare(const QString &sql, const char **tail = nullptr, const char *start = nullptr);
    // A statement kept prepared for the writes of recordsets, reset and without bindings; the
    // caller resets it again after use. Owned by the backend.
    sqlite3_stmt *cachedStatement(const QString &sql);
    void clearStatementCache();
    // The statement of a recordset's write, by its shape (kind, table and columns): the rows of
    // one recordset share a few shapes, whose SQL is built once.
    struct WriteShape {
        RowWrite::Kind kind;
        bool whereIsRowid;
        bool atRowid; // the where columns at the rowid read (RowWrite::rowidAsRead)
        QString schema, table;
        QStringList setColumns, whereColumns;
        std::vector<int> whereTypes;
        QString sql;
        sqlite3_stmt *stmt; // owned by the statement cache
    };
    const WriteShape &writeShape(const RowWrite &w, bool atRowid);
    RowData readQuery(const QString &jetSql, bool withRowid);
    // Whether the column of a prepared statement is the rowid of an ordinary table without a
    // primary key.
    bool isKeylessRowid(sqlite3_stmt *stmt, int column);
    void restoreJournal();
    void rollbackAll();
    void beginImmediate();
    void startCommand();
    RowData readResult(sqlite3_stmt *stmt, const QString &sql, bool withRowidFirst,
                       const TranslatedSql *translated = nullptr);
    int hintedType(const TranslatedSql &t, const QString &column, int index);
    // Attaches the files a statement names ("t IN 'file'") that are not attached yet; their aliases.
    QStringList attachNamedFiles(const TranslatedSql &t);
    // What the column of the table is to the translator: the row identity of the table (its
    // INTEGER PRIMARY KEY, the rowid), a column of texts (by its declared type's affinity), a
    // column of dates, any other column, or Unknown when the table has no such column.
    ColumnKind columnKind(const QString &schema, const QString &table, const QString &column);
    // The kind a declared type gives a column (Unknown for none).
    static ColumnKind kindOfDeclared(const QString &declared);
    // A column of a view joining queries by UNION, at `position` among its columns: the kind
    // every query declares for it, else Unknown.
    ColumnKind unionViewColumnKind(const QString &schema, const QString &viewSql, int position);
    // A Jet statement translated with what columnKind tells of its columns.
    TranslatedSql translate(const QString &jetSql);
    // The columns of a prepared statement as a read describes them; `types` gets the ADO type of
    // each column, -1 where only the values can tell.
    void describeColumns(sqlite3_stmt *stmt, bool withRowidFirst, const TranslatedSql *translated, RowData &data,
                         std::vector<int> &types);
    void recordCreated(const QString &schema, const QString &table);
    void forgetCreated(const QString &schema, const QString &table);
    bool hasTable(const QString &schema, const QString &name);
    QString resolveLinkFile(const QString &stored) const;
    void makeLinkReachable(LinkInfo &link);
    // Drops the views and the attached sources of the links and reads the rows of _links.
    std::vector<LinkInfo> readLinks();
    // Attaches the links' sources and makes a view for each link.
    void reachLinks(std::vector<LinkInfo> &found);
    // Registers the functions and reads the schema: a file that is no database is refused.
    void readSchema();
    // Converts a file of an earlier version under `schema` to the program's own text order
    // (sqliteext.h), waiting a short while for other users' transactions; failing that, the
    // handle reads the file in the order it was written, writes nothing to it (every change is
    // refused in words, see unconverted_) until a later command finds it free and converts it
    // (convertLeft, at the start of every command while such a file is left).
    void adoptTextOrderOf(const char *schema, int busyAfter);
    void convertLeft();
    // The tables of a file left unconverted whose indexes may hold texts in either order (the
    // former one, another program's NOCASE): read without their indexes (withoutTextIndexes),
    // the user told once (Connection::tellNotice).
    void noteTextIndexedTables(const char *schema);
    void forgetTextIndexedTables(const QByteArray &schema);
    // The SQLite text with "NOT INDEXED" after every table of textIndexed_ its FROM clauses name.
    QString withoutTextIndexes(const QString &sql) const;
    // Reads _links for finishOpening.
    void readLinksLeft();
    // What a shared opening left to the first statement: the schema and the links.
    void readSchemaLeft();
    // The view that stands for a linked table, over `sourceTable` of the file attached as `alias`.
    QString linkViewSql(const QString &linkName, const QString &alias, const QString &sourceTable) const;
    // The views of the links to the file attached as `schema` made again (after its conversion).
    void relinkViewsOf(const QByteArray &schema);
    void dropLinkObjects(const QString &linkName);
    QString aliasForFile(const QString &absoluteFile);
    QString namedInsert(const InsertSelectTarget &target, const QString &statement);
    long runTranslated(const QString &sql, bool selectInto, const QString &intoTable,
                       const TranslatedSql *translated = nullptr);

    // Detaches an attached database; the file stays among this process's used files until it
    // is detached (a DETACH inside a transaction that used it is refused). Returns whether it was.
    bool detachAlias(const QString &alias);

    sqlite3 *db_ = nullptr;
    QString file_;
    QString key_; // the file in the registry of used files
    // The attached databases' files, as this connection's uses of them: by upper-cased alias.
    QHash<QString, QString> attachedUsers_;
    bool exclusive_ = false;
    int timeout_ = 30;
    std::chrono::steady_clock::time_point deadline_;
    bool inTransaction_ = false;
    int transactionDepth_ = 0;
    bool savepointOpen_ = false; // the outermost level was opened as a savepoint
    std::map<QString, LinkInfo> links_;        // by upper-cased link name
    QHash<QString, QString> linkAliases_;      // absolute source file -> alias
    int aliasCounter_ = 0;
    // What the opening left for the first use (finishOpening): the links read from _links, whose
    // sources are attached then, and the files to attach after them.
    std::vector<LinkInfo> linksToReach_;
    std::vector<std::pair<QString, QString>> attachWhenUsed_;
    bool openingLeft_ = false;
    // Whether the schema and the links are still to be read (a shared opening leaves them to the
    // first statement), and whether this connection's functions and collations are registered.
    bool schemaLeft_ = false;
    bool extensionsRegistered_ = false;
    // The names (upper-cased) whose use finishes the opening: the links and the files to attach
    // (a view of the file reads its own tables only); gathered on first need.
    QSet<QString> namesNeedingOpening_;
    QStringList namesWithSignsNeedingOpening_; // names that are not one word
    bool namesNeedingOpeningRead_ = false;
    QHash<QString, sqlite3_stmt *> statementCache_;
    std::vector<WriteShape> writeShapes_; // emptied with the statement cache
    // The amounts stored by the statement running now (sqlitebackend_amounts.cpp).
    sqliteimpl::AmountWatch *amountWatch_ = nullptr;

    // The schemas (lower-cased) of files of an earlier version that could not be converted when
    // they were opened: the handle's authorizer refuses every write to them, which would put
    // rows into indexes of an order other programs do not share.
    QSet<QByteArray> unconverted_;
    bool authorizerSet_ = false;
    // "schema.table" (lower-cased), see noteTextIndexedTables.
    QSet<QByteArray> textIndexed_;

    friend int progressHandler(void *);
    friend int refuseUnconvertedWrites(void *, int, const char *, const char *, const char *, const char *);
};

// Reads a column value of the current row of `stmt` as the recordset keeps it for `adoType`.
vb::Variant readSqliteValue(sqlite3_stmt *stmt, int column, int adoType);
// The same for a cell's value handle (sqlite3_column_value) whose storage class the caller has.
vb::Variant readSqliteCell(sqlite3_value *value, int adoType, int storageClass);
// Binds a value for a column of the given ADO type (dates as ISO text, Booleans -1/0).
void bindSqliteValue(sqlite3_stmt *stmt, int index, const vb::Variant &value, int adoType);
// ADO type and size of a declared SQLite column type ("VARCHAR(15) COLLATE SLNOCASE" -> 202, 15).
std::pair<int, long> adoTypeOfDeclared(const QString &declaredType);
// The declared type that stores an ADO type (the schemas' conventions).
QString declaredTypeOfAdo(int adoType, long definedSize, bool autoIncrement);

// Open files of this program (for exclusive opens and compaction).
bool isDatabaseFileInUse(const QString &absoluteFile);
// Whether the file has more than one name (hard links).
bool hasSeveralNames(const QString &file);

// Held while an operation replaces a database file (compaction, an upgrade): no connection of
// this or any other process of the program may have the file open, and none can open it
// meanwhile, except connections of this process. Throws vb::Error 3356 ("Izbrana baza je v
// uporabi!") when anyone has it open, 3027 when the folder is read-only, and 3050 when the lock
// file beside the database cannot be held (then nobody could be kept out).
class ExclusiveFileUse {
public:
    explicit ExclusiveFileUse(const QString &file);
    ~ExclusiveFileUse();
    ExclusiveFileUse(const ExclusiveFileUse &) = delete;
    ExclusiveFileUse &operator=(const ExclusiveFileUse &) = delete;

private:
    QString file_;
    QString key_; // the file held, in the registry of used files
};

} // namespace db
