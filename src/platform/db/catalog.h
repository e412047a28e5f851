#pragma once
// The ADOX and DAO stand-ins: the tables, columns and indexes of a connection's database,
// creating and dropping tables, the creation date of tables, attached (linked) tables,
// relinking and compaction.
#include "platform/db/backend.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Connection;

struct CatalogIndex {
    QString Name;           // the Jet index name
    bool Unique = false;
    bool PrimaryKey = false;
    QStringList Columns;    // column names in index order
};

struct CatalogColumn {
    QString Name;
    int Type = 0;           // ADO type number
    long DefinedSize = 0;
    bool Nullable = true;
    bool AutoIncrement = false;
};

struct CatalogTable {
    QString Name;
    QString Type;           // "TABLE", "LINK" (an attached table) or "VIEW"
    bool Linked = false;    // the property "Jet OLEDB:Create Link"
    QString LinkSourceFile;
    QString LinkSourceTable;
    // Properties by their Jet names: "Jet OLEDB:Create Link" (Boolean),
    // "Jet OLEDB:Link Datasource" (the source file), "Jet OLEDB:Remote Table Name".
    vb::Variant property(const QString &name) const;
};

// A table to create: ADOX's Table with its Columns and Indexes appended.
struct TableDefinition {
    QString Name;
    std::vector<NewColumn> Columns;
    std::vector<CatalogIndex> Indexes;
};

class Catalog {
public:
    Catalog() = default;
    explicit Catalog(std::shared_ptr<Connection> activeConnection);

    void setActiveConnection(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> ActiveConnection() const { return connection_; }

    // Every user table, linked table and view in catalogue order (names beginning with "_" or
    // "sqlite_" are the layer's own and never listed).
    std::vector<CatalogTable> Tables() const;
    QStringList tableNames() const;
    // The table of that name (any letter case); 3265 when there is none.
    CatalogTable Table(const QString &name) const;
    bool hasTable(const QString &name) const; // any letter case

    std::vector<CatalogColumn> Columns(const QString &table) const;
    std::vector<CatalogIndex> Indexes(const QString &table) const;
    // The index of that Jet name (any letter case); 3265 when there is none.
    CatalogIndex Index(const QString &table, const QString &indexName) const;

    // Creates the table with its columns and indexes and records today as its creation date.
    void Append(const TableDefinition &table);
    // Adds an index to an existing table.
    void AppendIndex(const QString &table, const CatalogIndex &index);
    // Drops a table (a linked table: only its link).
    void Delete(const QString &table);
    // The creation date recorded for the table (Date); Null when the layer did not create it.
    vb::Variant DateCreated(const QString &table) const;

    // DAO: points the linked table at another source file and refreshes the link.
    void RefreshLink(const QString &linkName, const QString &sourceFile,
                     const QString &sourceTable = {});
    // Creates a link `linkName` to `sourceTable` of `sourceFile` in the connection's database.
    void CreateLink(const QString &linkName, const QString &sourceFile, const QString &sourceTable);

private:
    Backend &backend() const;
    std::shared_ptr<Connection> connection_;
};

// True when a table of that name (any letter case) is in the connection's database: tables,
// linked tables and views.
bool tableExists(const std::shared_ptr<Connection> &connection, const QString &table);

// DAO CompactDatabase: writes a compacted copy of `source` to `destination` (which must not
// exist), read through SQLite, with the permissions and group of `source`. Refuses a file that
// an open connection of this program holds (error 3356).
void compactDatabase(const QString &source, const QString &destination);
// Compacts a database file in place: a compacted copy beside it, then an atomic rename.
// When anything fails the original file is left as it was.
void compactInPlace(const QString &file);
// Puts the file `replacement` in place of the database file `file` in one rename, so that at
// every moment the one or the other is there. It first takes the permissions and group of the
// file it replaces (of `modeOf` when there is none), so that every account that could write the
// database still can, whoever made the new file. False when the rename failed (errno says why);
// the replacement is then where it was. A database file with several names (hard links) is not
// replaced (EMLINK): the other names would keep the old file.
bool putInPlace(const QString &replacement, const QString &file, const QString &modeOf = {});
// Gives a database file just made in a folder (a template's copy, a generated database) the
// permissions and group of the folder's other databases (*.MDB), so that every account that may
// write those may write this one. In a folder without another database it gets what a file made
// there gets by the maker's umask (read and write wherever the umask allows; the group is the
// folder's when it has the setgid bit), never the permissions of the file it was copied from. In
// a folder with the setgid bit (shared by the accounts of one group) the group may read and write
// the database as its owner may, whatever the umask.
void giveFolderDatabaseMode(const QString &file);

} // namespace db
