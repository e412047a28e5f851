#pragma once
// The ODBC backend: SQL Server (FreeTDS) and any ODBC data source through unixODBC, behind
// the same Backend interface as the SQLite files. Statements run as the caller gives them
// (queries for SQL Server are translated by the caller first); results are read whole into
// client-side rows; edits are written back by key with parameterised statements.
#include "platform/db/backend.h"
#include "platform/db/connection.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>

namespace db {

class OdbcBackend : public Backend {
public:
    // Connects with an ODBC connection string. Throws vb::Error (Slovenian description, the
    // driver's messages as detail) when the connection cannot be made.
    OdbcBackend(const QString &odbcConnectionString, int commandTimeout, int loginTimeout = 15);
    ~OdbcBackend() override;

    void close() override;
    bool isSqlite() const override { return false; }
    // The database product the driver reports ("Microsoft SQL Server", "SQLite" …).
    QString dbmsName() const { return dbms_; }

    long execute(const QString &sql) override;
    RowData query(const QString &sql) override;
    RowData openTable(const QString &table, const QString &orderByIndex = {}) override;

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

    bool supportsSeek() const override { return false; }

    void attachDatabase(const QString &alias, const QString &file) override;
    void detachDatabase(const QString &alias) override;
    void setCommandTimeout(int seconds) override { timeout_ = seconds; }

    struct Handles;

private:
    struct Inserted {
        QString table;
        QStringList columns;
        std::vector<vb::Variant> values;
        std::vector<int> types;
        vb::Variant identity; // the value the database gave an identity column
        QString identityColumn;
    };
    struct TableMeta {
        bool read = false;
        QStringList primaryKey;
        QString identityColumn;
        QStringList columnNames;
    };

    const TableMeta &meta(const QString &table);
    RowData runQuery(const QString &sql, const QString &knownTable);
    long runWrite(const RowWrite &w, long long *identity);
    QString identityColumnOf(const RowWrite &w);
    void endTransaction(bool commit);

    std::unique_ptr<Handles> h_;
    int timeout_ = 30;
    bool inTransaction_ = false;
    QString dbms_;
    QHash<QString, TableMeta> meta_;      // by upper-cased table name
    std::map<long long, Inserted> inserted_;
    long long insertCounter_ = 0;
};

// The factory the connections use for SQL Server and ODBC strings.
std::unique_ptr<Backend> openOdbcBackend(const ConnectionStringParts &parts, int commandTimeout);

// Makes openOdbcBackend the backend of every SQL Server and ODBC connection.
void registerOdbcBackend();

// A money value a driver gives as exact decimal text ("-123.45675" rounds half to even to four
// decimals) as Currency; beyond the Currency range it raises Overflow (6).
vb::Variant odbcMoneyFromText(const QString &text);

} // namespace db
