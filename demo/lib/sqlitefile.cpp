/*
 * Wraps one SQLite connection and a prepared INSERT for filling database files. The SqliteFile
 * constructor opens the connection and sets it up, and exec() runs plain SQL on it. An Insert
 * borrows that connection, so the SqliteFile must outlive it. Its typed calls each bind the next
 * column and return the object for chaining, and row() then writes the row and makes the statement
 * ready for another. Failed opens, statements and row writes, and a wrong number of values,
 * surface as vb::Error.
 */
#include "sqlitefile.h"

#include "platform/db/catalog.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/error.h"

#include <QFile>
#include <sqlite3.h>

namespace demo {

namespace {
const QString kSource = QStringLiteral("zev-demo");
// Application-defined error: the generator has no number of its own.
constexpr long kErrorNumber = 1004;
}

SqliteFile::SqliteFile(const QString &path, Mode mode) : path_(path)
{
    if (mode == Create)
        QFile::remove(path);
    // Without the create flag, opening a missing file fails instead of leaving an empty database
    // behind.
    const int flags = SQLITE_OPEN_READWRITE | (mode == Create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Datoteke ni mogoče odpreti"));
    // SQLite makes a file readable only for others; a firm's databases are shared by its users.
    if (mode == Create)
        db::giveFolderDatabaseMode(path);
    db::registerSqliteExtensions(db_);
    // A generated file is written in one go: no journal on disk is needed while it is made.
    exec(QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF"));
}

SqliteFile::~SqliteFile()
{
    // The v2 close lets SQLite keep the connection until any statement still open on it is
    // finalized.
    if (db_)
        sqlite3_close_v2(db_);
}

// Call it straight after the failing SQLite call, because the next call on the handle replaces the
// message.
void SqliteFile::fail(const QString &what) const
{
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    throw vb::Error(kErrorNumber, kSource, what + QStringLiteral(": ") + path_, detail);
}

void SqliteFile::exec(const QString &sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        // The message is copied before it is freed, and the SQL is cut to 500 characters to keep
        // the error readable.
        const QString detail = QString::fromUtf8(msg ? msg : "") + QStringLiteral("\n") + sql.left(500);
        sqlite3_free(msg);
        throw vb::Error(kErrorNumber, kSource,
                        QStringLiteral("Napaka pri pisanju baze ") + path_, detail);
    }
}

QStringList SqliteFile::tables() const
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    // In LIKE an underscore matches any character, so it is escaped to mean a real one.
    sqlite3_prepare_v2(db_,
                       "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE '\\_%' ESCAPE '\\' "
                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

Insert::Insert(SqliteFile &file, const QString &table, const QStringList &columns)
    : file_(file), count_(int(columns.size()))
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // Columns Klas and Opis of klasif give INSERT INTO "klasif" ("Klas","Opis") VALUES (?,?).
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                            .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (sqlite3_prepare_v2(file_.handle(), sql.toUtf8().constData(), -1, &stmt_, nullptr) != SQLITE_OK)
        throw vb::Error(kErrorNumber, kSource,
                        QStringLiteral("Napaka pri pisanju baze ") + file_.path(),
                        QString::fromUtf8(sqlite3_errmsg(file_.handle())) + QStringLiteral("\n") + sql);
}

Insert::~Insert()
{
    sqlite3_finalize(stmt_);
}

int Insert::next()
{
    if (index_ >= count_)
        throw vb::Error(kErrorNumber, kSource, QStringLiteral("Preveč vrednosti za vrstico"));
    // SQLite numbers parameters from 1, so the index is raised before it is returned.
    return ++index_;
}

Insert &Insert::text(const QString &v)
{
    if (v.isNull())
        return null();
    const QByteArray u = v.toUtf8();
    // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite copy the text, since
    // the buffer dies on return.
    sqlite3_bind_text(stmt_, next(), u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
}

Insert &Insert::null()
{
    sqlite3_bind_null(stmt_, next());
    return *this;
}

Insert &Insert::money(Cents cents)
{
    // Whole amounts are bound as integers and others as doubles: 1200 cents become 12, 1250 become
    // 12.5.
    if (cents % 100 == 0)
        sqlite3_bind_int64(stmt_, next(), cents / 100);
    else
        sqlite3_bind_double(stmt_, next(), double(cents) / 100.0);
    return *this;
}

Insert &Insert::number(double v)
{
    sqlite3_bind_double(stmt_, next(), v);
    return *this;
}

Insert &Insert::integer(std::int64_t v)
{
    sqlite3_bind_int64(stmt_, next(), v);
    return *this;
}

Insert &Insert::date(const QDate &d)
{
    if (!d.isValid())
        return null();
    return text(isoDate(d));
}

Insert &Insert::boolean(bool v)
{
    sqlite3_bind_int(stmt_, next(), v ? -1 : 0);
    return *this;
}

void Insert::row()
{
    // A short row is refused here, before it could be written with unbound columns as NULL.
    if (index_ != count_)
        throw vb::Error(kErrorNumber, kSource, QStringLiteral("Premalo vrednosti za vrstico"));
    if (sqlite3_step(stmt_) != SQLITE_DONE)
        throw vb::Error(kErrorNumber, kSource,
                        QStringLiteral("Napaka pri pisanju baze ") + file_.path(),
                        QString::fromUtf8(sqlite3_errmsg(file_.handle())));
    // A reset alone keeps the old bindings, so they are cleared too before counting starts again.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    index_ = 0;
}

QString isoDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace demo
