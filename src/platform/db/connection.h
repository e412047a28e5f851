#pragma once
// The ADO Connection stand-in. Opened from a connection string as the settings file gives it:
//   Provider=Microsoft.Jet.OLEDB.4.0;Data Source=...\X.MDB   -> the file X.MDB opened as SQLite
//   Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=...  -> the same,
//       with data shaping (SHAPE queries) enabled
//   Provider=SQLOLEDB / SQLNCLI, DSN=..., Driver=...  -> SQL Server over ODBC (a backend that
//       registers itself through setOdbcBackendFactory)
// Connections are shared objects: one Connection may be held under two names.
#include "platform/db/ado.h"
#include "platform/db/backend.h"
#include "platform/vb/doevents.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace db {

class Recordset;

// A connection string split into its keys (case-insensitive keys, values as written).
struct ConnectionStringParts {
    enum Kind { Unknown, Jet, SqlServer, Odbc } kind = Unknown;
    QString provider;         // the provider that opens the data (the inner one under MSDataShape)
    bool dataShaping = false; // Provider=MSDataShape
    QString dataSource;       // Data Source (Jet: the file as written)
    QMap<QString, QString> keys; // every key, upper-cased, with its value

    QString value(const QString &key) const { return keys.value(key.toUpper()); }
    static ConnectionStringParts parse(const QString &connectionString);
};

// Opens an ODBC backend for a SQL Server or ODBC connection string; set by the ODBC backend.
using OdbcBackendFactory = std::function<std::unique_ptr<Backend>(const ConnectionStringParts &, int commandTimeout)>;

// Runs a SHAPE command on a data-shaping connection; set by the data-shaping provider.
using ShapeProvider = std::function<std::shared_ptr<Recordset>(const std::shared_ptr<class Connection> &, const QString &shapeText)>;

// Sets SQLite up for this process; called once before any database is opened (later it changes
// nothing). The page caches grow as pages are read instead of each starting with a block for
// twenty pages that it writes through at once (the start opens seven connections and ten
// attached databases, and that first touch of memory was a good part of opening them); SQLite
// keeps no count of the memory it uses, which would take one lock shared by every connection of
// the process on each allocation (two connections reading side by side waited on it).
void configureSqlite();

// The refusal of a write while another task of the program holds the database's transaction
// (number dberr::Locked: the windows keep what was typed and tell that the save waits for the
// task's end). `database` is the file's name as the user knows it. The second form refuses
// closing or replacing the database (`refused`, e.g. "Povezave ni mogoče zapreti") in the same
// words.
class HeldByAnotherTask : public vb::Error {
public:
    explicit HeldByAnotherTask(const QString &database);
    HeldByAnotherTask(const QString &database, const QString &refused);
};

// The identity of a database file: device and inode (every path of the file, a hard link or a
// symbolic link included, gives the same).
struct FileIdentity {
    unsigned long long device = 0, inode = 0;
    bool valid() const { return inode != 0; }
    bool operator==(const FileIdentity &o) const { return device == o.device && inode == o.inode; }
    static FileIdentity of(const QString &file);
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    static std::shared_ptr<Connection> create() { return std::make_shared<Connection>(); }

    // --- ADO members ---
    // Opens on the given string, or on ConnectionString when it is empty. User and password
    // are accepted and ignored for files. Throws vb::Error (Slovenian description) when the
    // connection cannot be opened; opening an open connection raises 3705.
    void Open(const QString &connectionString = {}, const QString &userId = {},
              const QString &password = {}, long options = -1);
    // Closes; a closed connection may be closed again. An open transaction is rolled back, but
    // only by the task that holds it: another task that the user started while the holder lets
    // the user work (vb::doEventsDepth) is refused with HeldByAnotherTask and the connection
    // stays open, its transaction whole.
    void Close();
    int State() const; // adStateClosed or adStateOpen

    // Runs one Jet SQL statement (translated for the backend); returns the rows affected.
    long Execute(const QString &commandText, long options = adCmdText);
    // Runs a row-returning statement and gives a client-side static recordset on it.
    std::shared_ptr<Recordset> ExecuteRecordset(const QString &commandText);

    // Transactions: BeginTrans returns the nesting level (1); nested transactions are refused.
    // While a task holds a transaction and lets the user work (vb::doEventsDepth), what another
    // task started by the user then does (a save, another transaction) is refused by words as a
    // database held by another task of the program (dberr::Locked): it would otherwise be written
    // inside the holder's transaction and go with its rollback. Reads are not refused.
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    QString ConnectionString() const { return connectionString_; }
    void setConnectionString(const QString &s);
    int CommandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds);
    int ConnectionTimeout() const { return connectionTimeout_; }
    void setConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    // Share mode; adModeShareExclusive (12) opens the file so that no other connection can.
    int Mode() const { return mode_; }
    void setMode(int mode);
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }
    QString Provider() const;
    // The "Data Source Name" property: the data source as written in the connection string.
    QString DataSourceName() const { return parts_.dataSource; }

    // --- Jet engine stand-ins ---
    // Jet's cache refresh (JRO RefreshCache): every commit is visible at once here, so this only
    // checks that the connection is open.
    void RefreshCache();
    // Attaches another database file under a schema name (the ledger as "GK", the code lists as
    // "tolsif"); tables of it are then reached as alias.table. Re-attaching an alias replaces it.
    void AttachDatabase(const QString &alias, const QString &file);
    // The same, done when the connection is first used (the file is checked now); a file that
    // cannot be attached then is passed over, and a statement that names it reports it.
    void AttachDatabaseWhenUsed(const QString &alias, const QString &file);
    void DetachDatabase(const QString &alias);
    // The databases attached through the two calls above and not detached: alias and file.
    const std::vector<std::pair<QString, QString>> &attachedDatabases() const { return attached_; }
    // Points the attached table `linkName` at another file (and table) and re-attaches it.
    void Relink(const QString &linkName, const QString &sourceFile, const QString &sourceTable = {});

    // --- the layer's own queries ---
    bool isOpen() const { return backend_ != nullptr; }
    bool isDataShaping() const { return parts_.dataShaping; }
    bool isSqlServer() const { return parts_.kind == ConnectionStringParts::SqlServer; }
    const ConnectionStringParts &parts() const { return parts_; }
    // The database file opened (SQLite backend), absolute; empty otherwise.
    QString databaseFile() const { return databaseFile_; }
    // Throws 3704 when closed. Finishes what the opening left for the first use.
    Backend &backend() const;
    // The backend for a statement or a table's name: finishes what the opening left only when
    // the statement may read it (the links and files attached on first use).
    Backend &backendFor(const QString &statement) const;
    // The SQLite handle of an open SQLite connection, else nullptr.
    sqlite3 *sqliteHandle() const;
    // Throws HeldByAnotherTask when a task that the user started while another holds this
    // connection's transaction, or the transaction of another connection of the program on the
    // same file, would write (see BeginTrans).
    void refuseWriteOfAnotherTask() const;
    // The identity of the database file opened (SQLite backend); invalid otherwise.
    FileIdentity fileIdentity() const { return fileIdentity_; }

    // The databases whose transaction a task of the program holds now while the caller runs
    // inside that task's wait (the file's name as the user knows it, each once); empty when
    // none. A command that would close, reopen or replace databases (maintenance, compaction,
    // an upgrade, a firm or variant switch) asks this first and is refused in words.
    static QStringList databasesHeldByTasks();
    // The refusal of such a command, `command` naming it ("Vzdrževanje"): "Ukaz "<command>" ni
    // mogoč, dokler drugo opravilo programa … spreminja podatkovno bazo X. …".
    static QString heldByTaskRefusal(const QString &command, const QStringList &databases);

    // Where what the user is to be told of a file goes when its connection reads it first: a
    // file of an earlier version that could not be converted and is read without its indexes
    // (sqlitebackend.h). Each file's notice is given once in the process, also when several
    // connections read it. Without a handler nothing is told (nor counted as told).
    using NoticeHandler = std::function<void(const QString &text)>;
    static void setNoticeHandler(NoticeHandler handler);
    // Gives `text` about `file` to the handler, unless it was given about that file already.
    static void tellNotice(const QString &file, const QString &text);

    static void setOdbcBackendFactory(OdbcBackendFactory factory);
    static void setShapeProvider(ShapeProvider provider);
    static const ShapeProvider &shapeProvider();

    // The file a Jet connection string's Data Source names, mapped to this system and found
    // without regard to letter case; empty when no such file exists.
    static QString resolveJetFile(const QString &dataSource);

private:
    // The backend as opened, without finishing the opening (throws 3704 when closed).
    Backend &openBackend() const;
    // The file of AttachDatabase, found beside this database when named without a folder;
    // throws when there is none or it is an old Jet file.
    QString attachableFile(const QString &file) const;

    QString connectionString_;
    ConnectionStringParts parts_;
    QString databaseFile_;
    std::unique_ptr<Backend> backend_;
    int commandTimeout_ = 30;
    int connectionTimeout_ = 15;
    int mode_ = adModeUnknown;
    int cursorLocation_ = adUseServer;
    int transactionLevel_ = 0;
    // How deep in the user's waits the transaction was begun (vb::doEventsDepth).
    int transactionDepth_ = 0;
    FileIdentity fileIdentity_;
    // The connection whose held transaction refuses a write of the caller; nullptr when none.
    const Connection *holderAbove() const;
    // Whether this connection's transaction was begun by a task the caller runs inside of.
    bool heldByOuterTask() const { return transactionLevel_ > 0 && vb::doEventsDepth > transactionDepth_; }
    QString shownName() const;
    void setTransactionOpen(bool open);
    std::vector<std::pair<QString, QString>> attached_;
    void noteAttached(const QString &alias, const QString &file);
};

} // namespace db
