#include "platform/db/sqlitebackend.h"

#include "platform/db/dberror.h"
#include "platform/db/jetsql.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/datetime.h"
#include "platform/vb/files.h"
#include "platform/vb/recordlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringEncoder>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <optional>
#include <limits>

namespace db {

namespace {

const QString kSource = QStringLiteral("db.Connection");

QString quoteIdent(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// "GK.t" as the translation names a table of another database: its schema and its own name.
QString schemaOf(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : QStringLiteral("main");
}

QString unqualified(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : name;
}

QString qualified(const QString &schema, const QString &table)
{
    return (schema.isEmpty() ? QStringLiteral("\"main\"") : quoteIdent(schema)) + QLatin1Char('.') + quoteIdent(table);
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)) : QString();
}

// Statement handle that finalizes itself.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    Stmt() = default;
    explicit Stmt(sqlite3_stmt *p) : s(p) {}
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    operator sqlite3_stmt *() const { return s; }
};

struct FileState {
    int count = 0;
    bool exclusive = false;
    int lockFd = -1;      // the lock file of the users of the database (one per process)
    bool useHeld = false; // this process holds the file for an ExclusiveFileUse
};

// The registry outlives every connection: a connection held in a global of the program is
// closed after the function-local statics of this file are gone, so these are never destroyed.
QMutex &registryMutex()
{
    static QMutex *m = new QMutex;
    return *m;
}

QHash<QString, FileState> &registry()
{
    static auto *r = new QHash<QString, FileState>;
    return *r;
}

QString registryKey(const QString &file)
{
    const QFileInfo fi(file);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// ---- the users of a database file, across processes ---------------------------------------
// Every process that has a database open holds a shared lock on a lock file beside it (X.MDB:
// X.LDB, as the Jet engine names its own); an operation that replaces the file (compaction, an
// upgrade) holds it exclusively, which succeeds only while no other process has the database
// open, and keeps others from opening it meanwhile. The locks are the file system's record
// locks, which go with the process: a killed process leaves no lock behind. The last user to
// close removes the file.
//
// Several system accounts may share the folder: the lock file gets the database file's
// permissions (and group), so every account that may write the database may write-lock it. A
// lock file that this account cannot write (made by an older version, or with other
// permissions) is still read-locked by a user, and an exclusive use looks through a read-only
// descriptor for the locks of others; as it cannot keep newcomers out of such a file, it is
// refused rather than run unguarded.

QString userLockFile(const QString &databaseFile)
{
    const QFileInfo fi(databaseFile);
    const QString suffix = fi.suffix();
    if (suffix.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0)
        return fi.absoluteDir().filePath(fi.completeBaseName()
                                         + (suffix == suffix.toLower() ? QStringLiteral(".ldb") : QStringLiteral(".LDB")));
    return fi.absoluteFilePath() + QStringLiteral(".ldb");
}

enum class UserLock {
    Taken,
    Busy,        // another process holds it in a way that conflicts
    NoFolder,    // the lock file cannot be made: a folder without write access (errno kept)
    NotWritable, // the lock file is there, nobody holds it, but this account cannot write-lock it
    NoLocks,     // the file system refuses record locks (errno kept)
};

UserLock takeUserLock(const QString &lockFile, const QString &databaseFile, bool exclusive, int &fd, int &error)
{
    const QByteArray path = QFile::encodeName(lockFile);
    error = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        int f = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        const int openError = f < 0 ? errno : 0;
        if (openError == ENOENT) {
            f = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (f < 0 && errno == EEXIST)
                continue; // made by another user this moment
            if (f < 0) {
                error = errno;
                return UserLock::NoFolder; // a folder where this account cannot make it
            }
            vb::giveModeOf(f, databaseFile);
        }
        bool readOnly = false;
        if (f < 0) {
            // There, but not writable for this account: a read lock needs no more.
            f = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (f < 0 && errno == ENOENT)
                continue; // removed by its last user meanwhile
            if (f < 0) {
                error = openError;
                return UserLock::NoFolder;
            }
            readOnly = true;
        }
        if (readOnly && exclusive) {
            // A read-only descriptor cannot hold the file exclusively; it can see whether anyone
            // else holds it.
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            probe.l_start = 0;
            probe.l_len = 1;
            const bool probed = ::fcntl(f, F_GETLK, &probe) == 0;
            error = errno;
            ::close(f);
            if (!probed)
                return UserLock::NoLocks;
            return probe.l_type != F_UNLCK ? UserLock::Busy : UserLock::NotWritable;
        }
        if (!vb::lockFirstByte(f, exclusive ? F_WRLCK : F_RDLCK)) {
            const int e = errno;
            ::close(f);
            if (e != EAGAIN && e != EACCES) {
                error = e;
                return UserLock::NoLocks; // a file system without record locks
            }
            if (exclusive)
                return UserLock::Busy;
            // Held exclusively: by a compaction (busy), or for a moment by the last user
            // removing the file. Try again for a second.
            ::usleep(20000);
            continue;
        }
        struct stat opened {}, named {};
        if (::fstat(f, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino) {
            fd = f;
            return UserLock::Taken;
        }
        ::close(f); // removed by the last user meanwhile: take the new file
    }
    return UserLock::Busy;
}

// Gives the lock up; removes the file when no other process holds it.
void releaseUserLock(const QString &lockFile, int fd)
{
    if (fd < 0)
        return;
    if (vb::lockFirstByte(fd, F_WRLCK))
        ::unlink(QFile::encodeName(lockFile).constData());
    ::close(fd);
}

long definedSizeOf(int type)
{
    switch (type) {
    case adCurrency: case adDate: case adDouble: case adBigInt: return 8;
    case adInteger: case adSingle: return 4;
    case adSmallInt: case adBoolean: return 2;
    case adUnsignedTinyInt: case adTinyInt: return 1;
    case adLongVarWChar: case adLongVarChar: return 536870910;
    default: return 255;
    }
}

// A cell read through its value handle: one call into the statement per cell, the rest
// reads the value itself. `ct` is its storage class (sqlite3_value_type).
QString valueText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

vb::Variant nativeValue(sqlite3_value *v, int ct)
{
    switch (ct) {
    case SQLITE_NULL: return vb::Variant::null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return vb::Variant::lng(static_cast<int32_t>(n));
        return vb::Variant(static_cast<double>(n));
    }
    case SQLITE_FLOAT: return vb::Variant(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
        return vb::Variant(QString::fromLatin1(p, sqlite3_value_bytes(v)));
    }
    default: return vb::Variant(valueText(v));
    }
}

// Days from 1.1.1970 of a civil date (proleptic Gregorian calendar).
long long daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The stored date forms "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" read straight from the bytes
// (the common case; anything else goes through vb::fromIsoText).
std::optional<vb::Date> fastIsoDate(const char *p, int n)
{
    auto digits = [p](int at, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = p[at + i];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if ((n != 10 && n != 19) || p[4] != '-' || p[7] != '-')
        return std::nullopt;
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + (m == 2 && leap))
        return std::nullopt;
    static const long long epoch = daysFromCivil(1899, 12, 30);
    double serial = static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - epoch);
    if (n == 19) {
        if (p[10] != ' ' || p[13] != ':' || p[16] != ':')
            return std::nullopt;
        const int h = digits(11, 2), mi = digits(14, 2), se = digits(17, 2);
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
            return std::nullopt;
        serial += (h * 3600 + mi * 60 + se) / 86400.0;
    }
    return vb::Date{serial};
}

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

// A lock held by another connection is waited for up to the command timeout, at most five
// seconds (the Jet engine's lock retries take about as long).
static int busyMilliseconds(int commandTimeout)
{
    return commandTimeout > 0 ? std::min(commandTimeout, 5) * 1000 : 5000;
}

int progressHandler(void *p)
{
    auto *self = static_cast<SqliteBackend *>(p);
    if (self->timeout_ > 0 && std::chrono::steady_clock::now() > self->deadline_)
        return 1;
    return 0;
}

bool isDatabaseFileInUse(const QString &absoluteFile)
{
    QMutexLocker lock(&registryMutex());
    return registry().value(registryKey(absoluteFile)).count > 0;
}

std::pair<int, long> adoTypeOfDeclared(const QString &declaredType)
{
    QString d = declaredType.trimmed().toUpper();
    const int coll = d.indexOf(QLatin1String("COLLATE"));
    if (coll >= 0)
        d = d.left(coll).trimmed();
    // The size is the first number that follows an opening bracket and blanks.
    long size = 0;
    for (qsizetype open = d.indexOf(QLatin1Char('(')); open >= 0; open = d.indexOf(QLatin1Char('('), open + 1)) {
        qsizetype i = open + 1;
        while (i < d.size() && d.at(i).isSpace())
            ++i;
        qsizetype end = i;
        while (end < d.size() && d.at(end).isDigit())
            ++end;
        if (end > i) {
            size = QStringView(d).mid(i, end - i).toLong();
            break;
        }
    }
    const QString base = d.section(QLatin1Char('('), 0, 0).trimmed();
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (base == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"VARCHAR", "CHAR", "TEXT", "NVARCHAR", "NCHAR", "VARYING CHARACTER", "CHARACTER", "STRING"}))
        return {adVarWChar, size > 0 ? size : 255};
    if (is({"LONGTEXT", "MEMO", "CLOB", "NTEXT", "LONGCHAR", "NOTE"}))
        return {adLongVarWChar, 536870910};
    if (is({"CURRENCY", "MONEY"}))
        return {adCurrency, 8};
    if (is({"DATETIME", "DATE", "TIMESTAMP", "TIME"}))
        return {adDate, 8};
    if (is({"BIT", "YESNO", "LOGICAL", "BOOLEAN", "BOOL"}))
        return {adBoolean, 2};
    if (is({"BYTE", "TINYINT"}))
        return {adUnsignedTinyInt, 1};
    if (is({"SMALLINT", "SHORT", "INTEGER2"}))
        return {adSmallInt, 2};
    if (is({"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT", "INTEGER4", "MEDIUMINT"}))
        return {adInteger, 4};
    if (is({"BIGINT"}))
        return {adBigInt, 8};
    if (is({"SINGLE", "REAL", "FLOAT4"}))
        return {adSingle, 4};
    if (is({"DOUBLE", "FLOAT", "NUMBER", "NUMERIC", "DECIMAL", "DOUBLE PRECISION", "FLOAT8"}))
        return {adDouble, 8};
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT")))
        return {adVarWChar, size > 0 ? size : 255};
    if (base.contains(QLatin1String("INT")))
        return {adInteger, 4};
    if (base.isEmpty())
        return {-1, 0};
    return {adDouble, 8};
}

QString declaredTypeOfAdo(int adoType, long definedSize, bool autoIncrement)
{
    switch (adoType) {
    case adVarWChar: case adWChar: case adChar: case adVarChar: case adBSTR:
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(definedSize > 0 && definedSize <= 255 ? definedSize : 255);
    case adLongVarWChar: case adLongVarChar:
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    case adCurrency: return QStringLiteral("CURRENCY");
    case adDate: case adDBDate: case adDBTimeStamp: return QStringLiteral("DATETIME");
    case adBoolean: return QStringLiteral("BIT");
    case adUnsignedTinyInt: case adTinyInt: return QStringLiteral("BYTE");
    case adSmallInt: return QStringLiteral("SMALLINT");
    case adInteger: case adBigInt:
        return autoIncrement ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("INTEGER");
    case adSingle: return QStringLiteral("SINGLE");
    default: return QStringLiteral("DOUBLE");
    }
}

vb::Variant readSqliteValue(sqlite3_stmt *stmt, int i, int adoType)
{
    sqlite3_value *v = sqlite3_column_value(stmt, i);
    return readSqliteCell(v, adoType, sqlite3_value_type(v));
}

vb::Variant readSqliteCell(sqlite3_value *v, int adoType, int ct)
{
    if (ct == SQLITE_NULL)
        return vb::Variant::null();
    switch (adoType) {
    case adVarWChar: case adLongVarWChar: case adChar: case adWChar: case adVarChar: case adLongVarChar:
        if (ct == SQLITE_TEXT)
            return vb::Variant(valueText(v));
        if (ct == SQLITE_INTEGER)
            return vb::Variant(QString::number(sqlite3_value_int64(v)));
        if (ct == SQLITE_FLOAT)
            return vb::Variant(QString::number(sqlite3_value_double(v), 'g', 15));
        return nativeValue(v, ct);
    case adCurrency:
        if (ct == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (std::llabs(n) < 922337203685477LL)
                return vb::Variant(vb::Currency::fromRaw(n * 10000));
            return vb::Variant(static_cast<double>(n));
        }
        if (ct == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (std::isfinite(d) && std::fabs(d) < 922337203685477.0)
                return vb::Variant(vb::Currency::fromDouble(d));
            return vb::Variant(d);
        }
        if (ct == SQLITE_TEXT) {
            bool ok = false;
            const double d = valueText(v).trimmed().toDouble(&ok);
            if (ok && std::fabs(d) < 922337203685477.0)
                return vb::Variant(vb::Currency::fromDouble(d));
        }
        return nativeValue(v, ct);
    case adDate: case adDBDate: case adDBTimeStamp:
        if (ct == SQLITE_TEXT) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
            if (const auto d = fastIsoDate(p, sqlite3_value_bytes(v)))
                return vb::Variant(*d);
            const QString s = valueText(v);
            if (const auto d = vb::fromIsoText(s))
                return vb::Variant(*d);
            return vb::Variant(s);
        }
        if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
            return vb::Variant(vb::Date{sqlite3_value_double(v)});
        return nativeValue(v, ct);
    case adBoolean:
        if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
            return vb::Variant(sqlite3_value_double(v) != 0.0);
        if (ct == SQLITE_TEXT) {
            const QString s = valueText(v).trimmed().toUpper();
            if (s == QLatin1String("TRUE") || s == QLatin1String("-1") || s == QLatin1String("1"))
                return vb::Variant(true);
            if (s == QLatin1String("FALSE") || s == QLatin1String("0"))
                return vb::Variant(false);
        }
        return nativeValue(v, ct);
    case adSmallInt: case adUnsignedTinyInt: case adTinyInt:
        if (ct == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (n >= -32768 && n <= 32767)
                return vb::Variant::integer(static_cast<int16_t>(n));
        }
        return nativeValue(v, ct);
    case adInteger:
        return nativeValue(v, ct);
    case adSingle: case adDouble: case adBigInt:
        if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
            return vb::Variant(sqlite3_value_double(v));
        if (ct == SQLITE_TEXT) {
            bool ok = false;
            const double d = valueText(v).trimmed().toDouble(&ok);
            if (ok)
                return vb::Variant(d);
        }
        return nativeValue(v, ct);
    default:
        return nativeValue(v, ct);
    }
}

void bindSqliteValue(sqlite3_stmt *stmt, int index, const vb::Variant &value, int adoType)
{
    switch (value.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
    case vb::VarType::Object:
        sqlite3_bind_null(stmt, index);
        return;
    case vb::VarType::Boolean:
        sqlite3_bind_int64(stmt, index, value.boolValue() ? -1 : 0);
        return;
    case vb::VarType::Integer:
    case vb::VarType::Long:
        sqlite3_bind_int64(stmt, index, value.intValue());
        return;
    case vb::VarType::Double:
        sqlite3_bind_double(stmt, index, value.doubleValue());
        return;
    case vb::VarType::Currency: {
        const int64_t raw = value.currencyValue().raw;
        if (raw % 10000 == 0)
            sqlite3_bind_int64(stmt, index, raw / 10000);
        else
            sqlite3_bind_double(stmt, index, static_cast<double>(raw) / 10000.0);
        return;
    }
    case vb::VarType::Date: {
        if (adoType == adDouble || adoType == adSingle) {
            sqlite3_bind_double(stmt, index, value.dateValue().serial);
            return;
        }
        const QByteArray t = vb::toIsoText(value.dateValue()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        return;
    }
    case vb::VarType::String: {
        const QByteArray t = value.stringValue().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        return;
    }
    }
    sqlite3_bind_null(stmt, index);
}

// ---------------------------------------------------------------------------------------------

SqliteBackend::SqliteBackend(const QString &file, bool exclusive, int commandTimeout)
    : file_(QFileInfo(file).absoluteFilePath()), exclusive_(exclusive), timeout_(commandTimeout)
{
    const QString key = registryKey(file_);
    {
        QMutexLocker lock(&registryMutex());
        const FileState st = registry().value(key);
        if (st.exclusive)
            raiseError(dberr::InUseExclusive, kSource,
                       QStringLiteral("Podatkovna baza %1 je odprta izključno v drugi povezavi.").arg(QDir::toNativeSeparators(file_)));
        if (exclusive && st.count > 0)
            raiseError(dberr::InUseExclusive, kSource,
                       QStringLiteral("Podatkovne baze %1 ni mogoče odpreti izključno, ker je že odprta.").arg(QDir::toNativeSeparators(file_)));
        // The first connection of this process joins the users of the file (an exclusive one
        // alone); while this process holds the file for an ExclusiveFileUse it is one already.
        if (st.count == 0 && !st.useHeld) {
            int fd = -1, error = 0;
            // Without a lock file (a folder this account cannot write) the database is used
            // as it is; an exclusive opening still holds the database itself exclusively.
            const UserLock taken = takeUserLock(userLockFile(file_), file_, exclusive, fd, error);
            if (taken == UserLock::Busy)
                raiseError(dberr::InUseExclusive, kSource,
                           exclusive ? QStringLiteral("Podatkovne baze %1 ni mogoče odpreti izključno, ker jo uporablja drug uporabnik.")
                                           .arg(QDir::toNativeSeparators(file_))
                                     : QStringLiteral("Podatkovno bazo %1 ima drug uporabnik odprto izključno (stiskanje ali posodobitev).")
                                           .arg(QDir::toNativeSeparators(file_)));
            registry()[key].lockFd = fd;
        }
    }
    // Gives the lock up again when the open fails below.
    auto dropUserLock = [&] {
        QMutexLocker lock(&registryMutex());
        auto it = registry().find(key);
        if (it != registry().end() && it->count == 0 && !it->useHeld) {
            releaseUserLock(userLockFile(file_), it->lockFd);
            registry().erase(it);
        }
    };
    const QByteArray path = file_.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            raiseError(dberr::FileNotFound, kSource,
                       QStringLiteral("Podatkovne baze %1 ni mogoče odpreti.").arg(QDir::toNativeSeparators(file_)),
                       QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        sqlite3_extended_result_codes(db_, 1);
        // A double-quoted name that is no column is an error, never a text literal.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_busy_timeout(db_, exclusive ? 0 : busyMilliseconds(timeout_));
        sqlite3_progress_handler(db_, 10000, progressHandler, this);
        if (exclusive) {
            readSchema();
            rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                const QString detail = QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                raiseError(dberr::InUseExclusive, kSource,
                           QStringLiteral("Podatkovne baze %1 ni mogoče odpreti izključno, ker jo uporablja drug uporabnik.").arg(QDir::toNativeSeparators(file_)),
                           detail);
            }
            sqlite3_busy_timeout(db_, busyMilliseconds(timeout_));
        }
        {
            QMutexLocker lock(&registryMutex());
            FileState &st = registry()[key];
            ++st.count;
            st.exclusive = exclusive;
        }
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        dropUserLock();
        throw;
    }
    if (!exclusive) {
        // The schema and the links are read by the first statement: the start opens seven
        // connections and uses two of them before the main window shows.
        schemaLeft_ = true;
        openingLeft_ = true;
        return;
    }
    try {
        // An exclusive opening is for work on the whole file: its links are read now, so that a
        // fault of _links is reported by the opening; their sources are attached on first use.
        readLinksLeft();
    } catch (...) {
        close();
        throw;
    }
}

void SqliteBackend::readSchema()
{
    if (!extensionsRegistered_) {
        registerSqliteExtensions(db_);
        extensionsRegistered_ = true;
    }
    const int rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        raiseError(dberr::NotDatabase, kSource,
                   QStringLiteral("Datoteka %1 ni veljavna podatkovna baza ali je poškodovana.").arg(QDir::toNativeSeparators(file_)),
                   QString::fromUtf8(sqlite3_errmsg(db_)));
    if (rc != SQLITE_OK)
        raiseSqliteError(db_, rc, kSource);
}

void SqliteBackend::readLinksLeft()
{
    linksToReach_ = readLinks();
    openingLeft_ = !linksToReach_.empty() || !attachWhenUsed_.empty();
    namesNeedingOpeningRead_ = false;
}

void SqliteBackend::readSchemaLeft()
{
    if (!schemaLeft_)
        return;
    // A file that is no database, or is damaged, is reported by every statement until then.
    readSchema();
    readLinksLeft();
    schemaLeft_ = false;
}

void SqliteBackend::finishOpening()
{
    readSchemaLeft();
    if (!openingLeft_)
        return;
    openingLeft_ = false;
    namesNeedingOpening_.clear();
    namesWithSignsNeedingOpening_.clear();
    namesNeedingOpeningRead_ = false;
    std::vector<LinkInfo> links = std::move(linksToReach_);
    linksToReach_.clear();
    reachLinks(links);
    const auto attaches = std::move(attachWhenUsed_);
    attachWhenUsed_.clear();
    for (const auto &[alias, file] : attaches) {
        try {
            attachDatabase(alias, file);
        } catch (const vb::Error &) {
            // A statement naming that database reports it.
        }
    }
}

void SqliteBackend::attachDatabaseWhenUsed(const QString &alias, const QString &file)
{
    attachWhenUsed_.emplace_back(alias, file);
    openingLeft_ = true;
    namesNeedingOpeningRead_ = false;
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

bool SqliteBackend::needsFinishedOpening(const QString &statement)
{
    readSchemaLeft();
    if (!openingLeft_)
        return false;
    if (!namesNeedingOpeningRead_) {
        namesNeedingOpening_.clear();
        namesWithSignsNeedingOpening_.clear();
        QStringList names;
        for (const LinkInfo &l : linksToReach_)
            names << l.name.toUpper();
        for (const auto &[alias, file] : attachWhenUsed_)
            names << alias.toUpper();
        for (const QString &name : std::as_const(names)) {
            if (std::all_of(name.cbegin(), name.cend(), isWordChar))
                namesNeedingOpening_.insert(name);
            else
                namesWithSignsNeedingOpening_ << name; // in brackets or quotes: blanks, signs
        }
        namesNeedingOpeningRead_ = true;
    }
    // Every word of the statement is taken for a name: a word that is no name only finishes the
    // opening sooner.
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n;) {
        if (!isWordChar(statement.at(i))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isWordChar(statement.at(j)))
            ++j;
        if (namesNeedingOpening_.contains(statement.mid(i, j - i).toUpper()))
            return true;
        i = j;
    }
    for (const QString &name : std::as_const(namesWithSignsNeedingOpening_))
        if (statement.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

SqliteBackend::~SqliteBackend()
{
    close();
}

void SqliteBackend::close()
{
    if (!db_)
        return;
    clearStatementCache();
    if (inTransaction_ || !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    transactionDepth_ = 0;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    QMutexLocker lock(&registryMutex());
    const QString key = registryKey(file_);
    auto it = registry().find(key);
    if (it != registry().end()) {
        if (--it->count <= 0) {
            it->count = 0;
            it->exclusive = false;
            if (!it->useHeld) {
                releaseUserLock(userLockFile(file_), it->lockFd);
                registry().erase(it);
            }
        } else if (exclusive_) {
            it->exclusive = false;
        }
    }
}

ExclusiveFileUse::ExclusiveFileUse(const QString &file) : file_(QFileInfo(file).absoluteFilePath())
{
    QMutexLocker lock(&registryMutex());
    const QString key = registryKey(file_);
    const FileState st = registry().value(key);
    if (st.count > 0 || st.useHeld)
        raiseError(dberr::InUseExclusive, kSource, QStringLiteral("Izbrana baza je v uporabi!"), QDir::toNativeSeparators(file_));
    int fd = -1, error = 0;
    const QString lockFile = userLockFile(file_);
    const QString shownLock = QDir::toNativeSeparators(lockFile);
    const QString folder = QDir::toNativeSeparators(QFileInfo(file_).absolutePath());
    // Whatever keeps the lock from being held refuses the use: replacing the file unguarded would
    // pull it from under users this process cannot see.
    const UserLock taken = takeUserLock(lockFile, file_, true, fd, error);
    switch (taken) {
    case UserLock::Taken:
        break;
    case UserLock::Busy:
        raiseError(dberr::InUseExclusive, kSource, QStringLiteral("Izbrana baza je v uporabi!"),
                   QStringLiteral("Podatkovno bazo %1 ima odprto drug uporabnik.").arg(QDir::toNativeSeparators(file_)));
    case UserLock::NoFolder:
    case UserLock::NotWritable:
        if (::access(QFile::encodeName(QFileInfo(file_).absolutePath()).constData(), W_OK) != 0)
            raiseError(dberr::ReadOnly, kSource,
                       QStringLiteral("Mapa %1 je samo za branje: podatkovne baze v njej ni mogoče zamenjati.").arg(folder),
                       shownLock + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
        if (taken == UserLock::NoFolder)
            raiseError(dberr::CannotLock, kSource,
                       QStringLiteral("Datoteke %1 ni mogoče ustvariti ali odpreti.").arg(shownLock),
                       QString::fromLocal8Bit(std::strerror(error)));
        raiseError(dberr::CannotLock, kSource,
                   QStringLiteral("Datoteke %1 ni mogoče zakleniti, ker ta uporabnik vanjo ne sme pisati. "
                                  "Ko baze nihče ne uporablja, jo lahko izbrišete.").arg(shownLock));
    case UserLock::NoLocks:
        raiseError(dberr::CannotLock, kSource,
                   QStringLiteral("V mapi %1 ni mogoče zaklepati datotek, zato podatkovne baze ni mogoče zamenjati.").arg(folder),
                   QString::fromLocal8Bit(std::strerror(error)));
    }
    FileState &held = registry()[key];
    held.lockFd = fd;
    held.useHeld = true;
}

ExclusiveFileUse::~ExclusiveFileUse()
{
    QMutexLocker lock(&registryMutex());
    const QString key = registryKey(file_);
    auto it = registry().find(key);
    if (it == registry().end())
        return;
    it->useHeld = false;
    if (it->count > 0) {
        // Connections of this process stay open on the file: they remain its users.
        if (it->lockFd >= 0)
            vb::lockFirstByte(it->lockFd, F_RDLCK);
        return;
    }
    releaseUserLock(userLockFile(file_), it->lockFd);
    registry().erase(it);
}

void SqliteBackend::setCommandTimeout(int seconds)
{
    timeout_ = seconds;
    if (db_)
        sqlite3_busy_timeout(db_, busyMilliseconds(seconds));
}

void SqliteBackend::startCommand()
{
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_ > 0 ? timeout_ : 0);
}

sqlite3_stmt *SqliteBackend::prepare(const QString &sql, const char **tail, const char *start)
{
    sqlite3_stmt *stmt = nullptr;
    int rc;
    if (start) {
        rc = sqlite3_prepare_v2(db_, start, -1, &stmt, tail);
    } else {
        const QByteArray u = sql.toUtf8();
        rc = sqlite3_prepare_v2(db_, u.constData(), u.size(), &stmt, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raiseSqliteError(db_, rc, kSource, sql);
    }
    return stmt;
}

sqlite3_stmt *SqliteBackend::cachedStatement(const QString &sql)
{
    const auto it = statementCache_.constFind(sql);
    if (it != statementCache_.constEnd()) {
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    if (statementCache_.size() >= 64)
        clearStatementCache();
    sqlite3_stmt *st = prepare(sql);
    statementCache_.insert(sql, st);
    return st;
}

void SqliteBackend::clearStatementCache()
{
    writeShapes_.clear();
    for (sqlite3_stmt *st : std::as_const(statementCache_))
        sqlite3_finalize(st);
    statementCache_.clear();
}

void SqliteBackend::exec(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        raiseSqliteError(db_, rc, kSource, sql);
}

bool SqliteBackend::hasTable(const QString &schema, const QString &name)
{
    Stmt st(prepare(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE")
                        .arg(schema.isEmpty() ? QStringLiteral("main") : quoteIdent(schema))));
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return true;
    // A schema that cannot be read (another program holding the database past the lock wait,
    // a damaged file) is that error, never a missing table.
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    return false;
}

std::pair<QString, QString> SqliteBackend::resolveTable(const QString &table) const
{
    QString t = table.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot > 0 && !links_.count(t.toUpper()))
        return {t.left(dot), t.mid(dot + 1)};
    const auto it = links_.find(t.toUpper());
    if (it != links_.end() && !it->second.alias.isEmpty())
        return {it->second.alias, it->second.sourceTable};
    return {QStringLiteral("main"), t};
}

// ---- statements ----------------------------------------------------------------------------

long SqliteBackend::execute(const QString &jetSql)
{
    const TranslatedSql t = translateJetSql(jetSql);
    // DROP TABLE of a linked table removes the link, as Jet does; the source stays.
    if (t.kind == TranslatedSql::Ddl && !t.droppedTable.isEmpty() && links_.count(unquoteIdent(t.droppedTable).toUpper())
        && t.sql.trimmed().startsWith(QLatin1String("DROP TABLE"), Qt::CaseInsensitive)) {
        dropTable(unquoteIdent(t.droppedTable));
        return 0;
    }
    QStringList attachedHere;
    for (const auto &a : t.attach) {
        Stmt st(prepare(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE NOCASE")));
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
    auto detachAll = [&] {
        for (const QString &a : attachedHere)
            sqlite3_exec(db_, ("DETACH DATABASE " + quoteIdent(a)).toUtf8().constData(), nullptr, nullptr, nullptr);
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
            for (int i = 0; i < n; ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(sel, i));
                const char *decl = sqlite3_column_decltype(sel, i);
                int type = -1;
                long size = 0;
                if (decl)
                    std::tie(type, size) = adoTypeOfDeclared(QString::fromUtf8(decl));
                else if (translated && (type = hintedType(*translated, name, i)) >= 0)
                    size = 8; // a date or money expression makes a column of that type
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
            while (rc == SQLITE_ROW) {
                for (int i = 0; i < n; ++i)
                    sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
                const int irc = sqlite3_step(ins);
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
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE)
                    raiseSqliteError(db_, rc, kSource, sql);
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

bool SqliteBackend::isRowIdentity(const QString &schema, const QString &table, const QString &column)
{
    // SQLite's rule: the one column of the primary key, declared exactly INTEGER, of a table
    // with a rowid, unless declared "PRIMARY KEY DESC" on the column (which leaves the key an
    // index of its own). Both exceptions show as an index made for the primary key.
    const QByteArray t = table.toUtf8(), s = schema.toUtf8();
    auto bind = [&](sqlite3_stmt *st) {
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        if (schema.isEmpty())
            sqlite3_bind_null(st, 2);
        else
            sqlite3_bind_text(st, 2, s.constData(), int(s.size()), SQLITE_STATIC);
    };
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1, ?2) WHERE pk > 0", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    Stmt info(raw);
    bind(info);
    int keys = 0;
    bool integerKey = false;
    while (sqlite3_step(info) == SQLITE_ROW) {
        ++keys;
        integerKey = columnText(info, 0).compare(column, Qt::CaseInsensitive) == 0
                     && columnText(info, 1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    if (keys != 1 || !integerKey)
        return false;
    raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_index_list(?1, ?2) WHERE origin = 'pk'", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    Stmt indexes(raw);
    bind(indexes);
    return sqlite3_step(indexes) == SQLITE_DONE;
}

RowData SqliteBackend::query(const QString &jetSql)
{
    return readQuery(jetSql, false);
}

RowData SqliteBackend::queryForWriting(const QString &jetSql)
{
    return readQuery(jetSql, true);
}

bool SqliteBackend::isKeylessRowid(sqlite3_stmt *stmt, int column)
{
    const char *table = sqlite3_column_table_name(stmt, column);
    const char *origin = sqlite3_column_origin_name(stmt, column);
    const char *schema = sqlite3_column_database_name(stmt, column);
    if (!table || !origin || !schema || qstricmp(origin, "rowid") != 0)
        return false;
    // An ordinary table (not a view, a virtual table or one without a rowid) whose "rowid" is
    // its rowid (no column of that name), without a primary key to find its rows by.
    sqlite3_stmt *st = nullptr;
    try {
        st = cachedStatement(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM pragma_table_list(?1) WHERE schema = ?2 AND type = 'table' AND wr = 0)"
            " AND NOT EXISTS (SELECT 1 FROM pragma_table_info(?1, ?2) WHERE pk > 0 OR name = 'rowid' COLLATE NOCASE)"));
    } catch (const vb::Error &) {
        return false; // an SQLite without these pragmas: the rows are found by their values
    }
    struct Used {
        sqlite3_stmt *st;
        ~Used() { sqlite3_reset(st); }
    } used{st};
    sqlite3_bind_text(used.st, 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(used.st, 2, schema, -1, SQLITE_STATIC);
    return sqlite3_step(used.st) == SQLITE_ROW && sqlite3_column_int(used.st, 0) == 1;
}

RowData SqliteBackend::readQuery(const QString &jetSql, bool withRowid)
{
    const TranslatedSql t = translateJetSql(jetSql, [this](const QString &schema, const QString &table, const QString &column) {
        return isRowIdentity(schema, table, column);
    });
    if (t.kind != TranslatedSql::Select || !t.attach.isEmpty()) {
        execute(jetSql);
        return {};
    }
    startCommand();
    if (withRowid && !t.rowidSql.isEmpty()) {
        // The rows of one table without a primary key: read with the rowid of each as a last,
        // hidden column, which a write looks at first. Any other text is read as it stands.
        const QByteArray u = t.rowidSql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &raw, nullptr) == SQLITE_OK) {
            Stmt st(raw);
            const int last = sqlite3_column_count(st) - 1;
            if (last > 0 && isKeylessRowid(st, last)) {
                RowData data = readResult(st, t.rowidSql, false, &t);
                ColumnDef &c = data.columns[last];
                c.hidden = true;
                c.rowidOfQuery = true;
                c.key = true;
                c.type = adInteger;
                c.definedSize = 4;
                c.baseTable = QString::fromUtf8(sqlite3_column_table_name(st, last));
                c.baseSchema = QString::fromUtf8(sqlite3_column_database_name(st, last));
                c.baseColumn = QStringLiteral("rowid");
                return data;
            }
        } else {
            sqlite3_finalize(raw);
        }
    }
    Stmt st(prepare(t.sql));
    return readResult(st, t.sql, false, &t);
}

RowData SqliteBackend::openTable(const QString &table, const QString &)
{
    const auto [schema, name] = resolveTable(table);
    if (!hasTable(schema, name))
        raiseError(dberr::UnknownTable, kSource,
                   QStringLiteral("Tabele ali poizvedbe ni mogoče najti: %1").arg(table));
    startCommand();
    // A view (a saved query) has no row identity of its own.
    bool view = false;
    {
        Stmt t(prepare(QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ? COLLATE NOCASE")
                           .arg(quoteIdent(schema))));
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(t, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        view = sqlite3_step(t) == SQLITE_ROW && columnText(t, 0) == QLatin1String("view");
    }
    const QString sql = (view ? QStringLiteral("SELECT * FROM %1") : QStringLiteral("SELECT rowid AS \"_rowid_\", * FROM %1"))
                            .arg(qualified(schema, name));
    Stmt st(prepare(sql));
    return readResult(st, sql, !view);
}

RowData SqliteBackend::openTableRange(const QString &table, const QStringList &columns,
                                      const std::vector<vb::Variant> &values)
{
    const auto [schema, name] = resolveTable(table);
    if (!hasTable(schema, name))
        raiseError(dberr::UnknownTable, kSource,
                   QStringLiteral("Tabele ali poizvedbe ni mogoče najti: %1").arg(table));
    // A view (a linked table is one) is read whole and narrowed in memory.
    {
        Stmt t(prepare(QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ? COLLATE NOCASE")
                           .arg(quoteIdent(schema))));
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(t, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(t) == SQLITE_ROW && columnText(t, 0) == QLatin1String("view"))
            return Backend::openTableRange(table, columns, values);
    }
    std::vector<int> types;
    QStringList where;
    const auto cols = this->columns(table);
    for (int i = 0; i < columns.size() && static_cast<size_t>(i) < values.size(); ++i) {
        int type = -1;
        for (const CatalogColumnInfo &c : cols)
            if (c.name.compare(columns[i], Qt::CaseInsensitive) == 0)
                type = c.type;
        types.push_back(type);
        where << quoteIdent(columns[i]) + QStringLiteral(" = ?");
    }
    startCommand();
    const QString sql = QStringLiteral("SELECT rowid AS \"_rowid_\", * FROM %1 WHERE %2")
                            .arg(qualified(schema, name), where.join(QStringLiteral(" AND ")));
    Stmt st(prepare(sql));
    for (size_t i = 0; i < types.size(); ++i)
        bindSqliteValue(st, static_cast<int>(i) + 1, values[i], types[i]);
    return readResult(st, sql, true);
}

std::optional<GroupedRows> SqliteBackend::groupedQuery(const QString &jetSql, const QStringList &by,
                                                      const std::vector<GroupAggregate> &aggregates)
{
    TranslatedSql t;
    try {
        t = translateJetSql(jetSql);
    } catch (const vb::Error &) {
        return std::nullopt; // the full read reports it
    }
    if (t.kind != TranslatedSql::Select || !t.attach.isEmpty())
        return std::nullopt;
    startCommand();
    GroupedRows out;
    std::vector<int> types;
    {
        Stmt probe(prepare(t.sql));
        describeColumns(probe, false, &t, out.groups, types);
    }
    out.query = std::move(out.groups.columns);
    out.groups.columns.clear();
    // A column of the query by its name (any letter case); -1 when it is not there. A name the
    // query gives twice is its first column of that name, as SQLite reads the bare name.
    auto find = [&](QString name) {
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        for (size_t i = 0; i < out.query.size(); ++i)
            if (out.query[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    QStringList select, group;
    std::vector<int> outTypes;     // per result column: the ADO type to read it as, -1 native
    std::vector<int> typeSource;   // per result column: the query column whose type it tells, -1 none
    for (const QString &b : by) {
        const int i = find(b);
        if (i < 0)
            return std::nullopt;
        out.by.push_back(i);
        const QString q = quoteIdent(out.query[i].name);
        select << q;
        group << q + QStringLiteral(" COLLATE NOCASE");
        outTypes.push_back(types[i]);
        typeSource.push_back(i);
    }
    for (const GroupAggregate &a : aggregates) {
        const QString fn = a.function.toUpper();
        int i = -1;
        if (!a.column.isEmpty()) {
            i = find(a.column);
            if (i < 0)
                return std::nullopt;
        } else if (fn != QLatin1String("COUNT")) {
            return std::nullopt;
        }
        out.aggregated.push_back(i);
        const QString q = i >= 0 ? quoteIdent(out.query[i].name) : QString();
        if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
            select << fn.toLower() + QLatin1Char('(') + q + QLatin1Char(')');
        } else if (fn == QLatin1String("COUNT")) {
            select << (i >= 0 ? QStringLiteral("count(%1)").arg(q) : QStringLiteral("count(*)"));
        } else if (fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
            select << QStringLiteral("%1(%2 COLLATE NOCASE)").arg(fn.toLower(), q);
        } else if (fn == QLatin1String("ANY")) {
            select << QStringLiteral("jet_first(%1) FILTER (WHERE %1 IS NOT NULL)").arg(q);
        } else {
            return std::nullopt;
        }
        const bool keepsType = fn == QLatin1String("MIN") || fn == QLatin1String("MAX") || fn == QLatin1String("ANY");
        outTypes.push_back(keepsType ? types[i] : -1);
        typeSource.push_back(keepsType ? i : -1);
    }
    // Without groups the aggregates of all rows make the one row.
    const QString sql = group.isEmpty()
        ? QStringLiteral("SELECT %1 FROM (%2) AS zev_groups").arg(select.join(QStringLiteral(", ")), t.sql)
        : QStringLiteral("SELECT %1 FROM (%2) AS zev_groups GROUP BY %3 ORDER BY %3")
              .arg(select.join(QStringLiteral(", ")), t.sql, group.join(QStringLiteral(", ")));
    Stmt st(prepare(sql));
    const int n = sqlite3_column_count(st);
    out.groups.columns.resize(n);
    for (int c = 0; c < n; ++c)
        out.groups.columns[c].name = QString::fromUtf8(sqlite3_column_name(st, c));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            sqlite3_value *v = sqlite3_column_value(st, c);
            const int ct = sqlite3_value_type(v);
            out.groups.cells.push_back(outTypes[c] < 0 ? nativeValue(v, ct) : readSqliteCell(v, outTypes[c], ct));
        }
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource, sql);
    // Columns whose type only their values tell take it from the first value in the groups.
    const size_t rows = out.groups.rowCount();
    for (size_t i = 0; i < out.query.size(); ++i) {
        if (types[i] >= 0) {
            out.query[i].type = types[i];
            continue;
        }
        int type = adVarWChar;
        for (int c = 0; c < n && type == adVarWChar; ++c) {
            if (typeSource[c] != static_cast<int>(i))
                continue;
            for (size_t r = 0; r < rows; ++r) {
                const vb::Variant &v = out.groups.at(r, c);
                if (!v.isNull()) {
                    type = adoTypeOfValue(v);
                    break;
                }
            }
        }
        out.query[i].type = type;
        out.query[i].definedSize = definedSizeOf(type);
    }
    for (int c = 0; c < n; ++c)
        out.groups.columns[c].type = typeSource[c] >= 0 ? out.query[typeSource[c]].type : adVariant;
    return out;
}

void SqliteBackend::describeColumns(sqlite3_stmt *stmt, bool withRowidFirst, const TranslatedSql *translated,
                                    RowData &data, std::vector<int> &types)
{
    const int n = sqlite3_column_count(stmt);
    data.columns.resize(n);
    types.assign(n, -1);
    for (int i = 0; i < n; ++i) {
        ColumnDef &c = data.columns[i];
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char *decl = sqlite3_column_decltype(stmt, i);
        if (decl) {
            const auto [type, size] = adoTypeOfDeclared(QString::fromUtf8(decl));
            types[i] = type;
            c.definedSize = size;
        }
        const char *table = sqlite3_column_table_name(stmt, i);
        const char *origin = sqlite3_column_origin_name(stmt, i);
        const char *schema = sqlite3_column_database_name(stmt, i);
        if (withRowidFirst && i == 0) {
            c.hidden = true;
            c.key = true;
            c.type = adInteger;
            types[i] = adInteger;
            c.definedSize = 4;
            const char *t0 = table;
            if (!t0) { // rowid carries no origin: take the table of the next column
                for (int j = 1; j < n && !t0; ++j) {
                    t0 = sqlite3_column_table_name(stmt, j);
                    schema = sqlite3_column_database_name(stmt, j);
                }
            }
            c.baseTable = t0 ? QString::fromUtf8(t0) : QString();
            c.baseSchema = schema ? QString::fromUtf8(schema) : QString();
            c.baseColumn = QStringLiteral("rowid");
            continue;
        }
        if (!decl && translated)
            types[i] = hintedType(*translated, c.name, i);
        if (types[i] >= 0 && !decl)
            c.definedSize = 8;
        if (table && origin) {
            c.baseTable = QString::fromUtf8(table);
            c.baseColumn = QString::fromUtf8(origin);
            c.baseSchema = schema ? QString::fromUtf8(schema) : QStringLiteral("main");
            const char *dt = nullptr, *coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db_, schema, table, origin, &dt, &coll, &notNull, &pk, &autoinc) == SQLITE_OK) {
                c.key = pk != 0;
                c.autoIncrement = autoinc != 0;
                c.nullable = notNull == 0;
            }
        }
    }
}

RowData SqliteBackend::readResult(sqlite3_stmt *stmt, const QString &sql, bool withRowidFirst,
                                  const TranslatedSql *translated)
{
    RowData data;
    std::vector<int> types;
    describeColumns(stmt, withRowidFirst, translated, data, types);
    const int n = static_cast<int>(types.size());
    // Short codes (accounts, cost centres) repeat from row to row: such a column shares one
    // string per distinct value, which saves an allocation per cell and the memory it takes.
    // A code of up to seven bytes is looked up by a number made of its bytes and its length.
    // Computed texts (a name looked up per row, a document's key) have no declared length and
    // are shared the same way. Once a column has too many distinct values, and in the longer
    // text columns, a value equal to the one of the row before shares that row's string.
    std::vector<QHash<QByteArray, QString>> shared(n);
    std::vector<QHash<quint64, QString>> sharedShort(n);
    std::vector<char> sharing(n, 0);
    std::vector<char> text(n, 0); // a text cell reads as the string of its bytes
    for (int i = 0; i < n; ++i) {
        switch (types[i]) {
        case -1: case adVarWChar: case adLongVarWChar: case adChar: case adWChar: case adVarChar: case adLongVarChar:
            text[i] = 1;
            break;
        default: break;
        }
        sharing[i] = (types[i] == adVarWChar && data.columns[i].definedSize <= 32) || types[i] < 0;
    }
    struct Previous {
        std::string bytes;
        QString value;
        bool set = false;
    };
    std::vector<Previous> previous(n);
    constexpr int kMaxShared = 4096;
    int rc;
    size_t rows = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            sqlite3_value *v = sqlite3_column_value(stmt, i);
            const int ct = sqlite3_value_type(v);
            if (text[i] && ct == SQLITE_TEXT) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                if (!sharing[i]) {
                    Previous &prev = previous[i];
                    if (prev.set && prev.bytes.size() == size_t(len) && std::memcmp(prev.bytes.data(), p, size_t(len)) == 0) {
                        data.cells.emplace_back(prev.value);
                    } else {
                        prev.value = QString::fromUtf8(p, len);
                        prev.bytes.assign(p, size_t(len));
                        prev.set = true;
                        data.cells.emplace_back(prev.value);
                    }
                    continue;
                }
                if (len < 8) {
                    quint64 key = quint64(len) << 56;
                    for (int k = 0; k < len; ++k)
                        key |= quint64(static_cast<unsigned char>(p[k])) << (8 * k);
                    auto it = sharedShort[i].constFind(key);
                    if (it != sharedShort[i].constEnd()) {
                        data.cells.emplace_back(it.value());
                        continue;
                    }
                    const QString value = QString::fromUtf8(p, len);
                    if (shared[i].size() + sharedShort[i].size() < kMaxShared)
                        sharedShort[i].insert(key, value);
                    else
                        sharing[i] = 0;
                    data.cells.emplace_back(value);
                    continue;
                }
                const QByteArray key = QByteArray::fromRawData(p, len);
                auto it = shared[i].constFind(key);
                if (it == shared[i].constEnd()) {
                    const QString value = QString::fromUtf8(p, len);
                    if (shared[i].size() + sharedShort[i].size() < kMaxShared)
                        shared[i].insert(QByteArray(p, len), value);
                    else
                        sharing[i] = 0;
                    data.cells.emplace_back(value);
                } else {
                    data.cells.emplace_back(it.value());
                }
                continue;
            }
            data.cells.push_back(types[i] < 0 ? nativeValue(v, ct) : readSqliteCell(v, types[i], ct));
        }
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource, sql);
    rows = data.rowCount();
    for (int i = 0; i < n; ++i) {
        ColumnDef &c = data.columns[i];
        if (c.hidden)
            continue;
        if (types[i] >= 0) {
            c.type = types[i];
            continue;
        }
        c.type = adVarWChar;
        for (size_t r = 0; r < rows; ++r) {
            const vb::Variant &v = data.at(r, i);
            if (!v.isNull()) {
                c.type = adoTypeOfValue(v);
                break;
            }
        }
        c.definedSize = definedSizeOf(c.type);
    }
    return data;
}

// The type of an expression column from what the translation knows of it (-1: none known).
int SqliteBackend::hintedType(const TranslatedSql &t, const QString &column, int index)
{
    for (const TranslatedSql::ResultHint &h : t.resultHints) {
        if (h.column.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (h.valueType == 'D')
            return adDate;
        if (h.valueType == 'C')
            return adCurrency;
        if (h.aggregate.isEmpty() || t.probeSql.isEmpty())
            return -1;
        // The aggregate's argument, at the same place of the same SELECT, has a declared type
        // when it is a column; the probe is prepared, never run.
        const QByteArray text = t.probeSql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return -1;
        }
        Stmt probe(raw);
        if (index >= sqlite3_column_count(probe) ||
            QString::fromUtf8(sqlite3_column_name(probe, index)).compare(column, Qt::CaseInsensitive) != 0)
            return -1;
        const char *decl = sqlite3_column_decltype(probe, index);
        if (!decl)
            return -1;
        const int type = adoTypeOfDeclared(QString::fromUtf8(decl)).first;
        if (type == adCurrency)
            return adCurrency;
        if (type == adDate && h.aggregate != QLatin1String("SUM"))
            return adDate;
        return -1;
    }
    return -1;
}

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
    --transactionDepth_;
    if (transactionDepth_ == 0 && !savepointOpen_) {
        exec(QStringLiteral("COMMIT"));
        restoreJournal();
    } else {
        exec(QStringLiteral("RELEASE zev_tx%1").arg(transactionDepth_));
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
    --transactionDepth_;
    if (transactionDepth_ == 0 && !savepointOpen_) {
        if (sqlite3_get_autocommit(db_) == 0)
            exec(QStringLiteral("ROLLBACK"));
        restoreJournal();
    } else {
        exec(QStringLiteral("ROLLBACK TO zev_tx%1").arg(transactionDepth_));
        exec(QStringLiteral("RELEASE zev_tx%1").arg(transactionDepth_));
    }
    inTransaction_ = transactionDepth_ > 0;
}

const SqliteBackend::WriteShape &SqliteBackend::writeShape(const RowWrite &w, bool atRowid)
{
    for (const WriteShape &s : writeShapes_)
        if (s.kind == w.kind && s.whereIsRowid == w.whereIsRowid && s.atRowid == atRowid && s.table == w.table
            && s.schema == w.schema && s.setColumns == w.setColumns && s.whereColumns == w.whereColumns) {
            sqlite3_reset(s.stmt);
            sqlite3_clear_bindings(s.stmt);
            return s;
        }
    const QString target = qualified(w.schema, w.table);
    QString sql;
    auto whereClause = [&]() {
        if (w.whereIsRowid)
            return QStringLiteral(" WHERE rowid = ?");
        QStringList parts;
        for (const QString &c : w.whereColumns)
            parts << quoteIdent(c) + QStringLiteral(" IS ?");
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
    writeShapes_.push_back({w.kind, w.whereIsRowid, atRowid, w.schema, w.table, w.setColumns, w.whereColumns, sql, st});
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
    const bool savepoint = writes.size() > 1;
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
        const int rc = sqlite3_step(st);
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

// ---- catalogue -----------------------------------------------------------------------------

std::vector<CatalogTableInfo> SqliteBackend::tables()
{
    std::vector<CatalogTableInfo> out;
    Stmt st(prepare(QStringLiteral("SELECT name, type FROM main.sqlite_master WHERE type IN ('table','view') "
                                   "AND substr(name,1,1) <> '_' AND lower(substr(name,1,7)) <> 'sqlite_'")));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        CatalogTableInfo t;
        t.name = columnText(st, 0);
        t.type = columnText(st, 1) == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        out.push_back(t);
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource); // a locked schema is no empty catalogue
    for (const auto &[key, link] : links_) {
        CatalogTableInfo t;
        t.name = link.name;
        t.type = QStringLiteral("LINK");
        t.linked = true;
        t.linkSourceFile = link.sourceFile;
        t.linkSourceTable = link.sourceTable;
        out.push_back(t);
    }
    std::sort(out.begin(), out.end(), [](const CatalogTableInfo &a, const CatalogTableInfo &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

std::vector<CatalogColumnInfo> SqliteBackend::columns(const QString &table)
{
    const auto [schema, name] = resolveTable(table);
    Stmt st(prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(name))));
    std::vector<CatalogColumnInfo> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        CatalogColumnInfo c;
        c.name = columnText(st, 1);
        c.declaredType = columnText(st, 2);
        const auto [type, size] = adoTypeOfDeclared(c.declaredType);
        c.type = type < 0 ? adVarWChar : type;
        c.definedSize = type < 0 ? 255 : size;
        c.nullable = sqlite3_column_int(st, 3) == 0;
        const char *dt = nullptr, *coll = nullptr;
        int nn = 0, pk = 0, ai = 0;
        const QByteArray s = schema.toUtf8(), t = name.toUtf8(), cn = c.name.toUtf8();
        if (sqlite3_table_column_metadata(db_, s.constData(), t.constData(), cn.constData(), &dt, &coll, &nn, &pk, &ai) == SQLITE_OK)
            c.autoIncrement = ai != 0;
        out.push_back(c);
    }
    if (out.empty())
        raiseError(adoerr::ItemNotFound, QStringLiteral("db.Catalog"),
                   QStringLiteral("Tabele %1 ni v katalogu podatkovne baze.").arg(table));
    return out;
}

std::vector<CatalogIndexInfo> SqliteBackend::indexes(const QString &table)
{
    const auto [schema, name] = resolveTable(table);
    if (!hasTable(schema, name))
        raiseError(adoerr::ItemNotFound, QStringLiteral("db.Catalog"),
                   QStringLiteral("Tabele %1 ni v katalogu podatkovne baze.").arg(table));
    std::vector<CatalogIndexInfo> out;
    const QString prefix = name + QStringLiteral("__");
    {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.index_list(%2)").arg(quoteIdent(schema), quoteIdent(name))));
        while (sqlite3_step(st) == SQLITE_ROW) {
            CatalogIndexInfo ix;
            ix.storedName = columnText(st, 1);
            ix.unique = sqlite3_column_int(st, 2) != 0;
            const QString origin = columnText(st, 3);
            if (ix.storedName.startsWith(prefix, Qt::CaseInsensitive))
                ix.name = ix.storedName.mid(prefix.size());
            else if (origin == QLatin1String("pk"))
                ix.name = QStringLiteral("PrimaryKey");
            else
                ix.name = ix.storedName;
            ix.primaryKey = origin == QLatin1String("pk") || ix.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
            out.push_back(ix);
        }
    }
    for (CatalogIndexInfo &ix : out) {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.index_info(%2)").arg(quoteIdent(schema), quoteIdent(ix.storedName))));
        while (sqlite3_step(st) == SQLITE_ROW)
            ix.columns << columnText(st, 2);
    }
    // An INTEGER PRIMARY KEY is the rowid and has no index of its own: show it as one.
    const bool hasPrimary = std::any_of(out.begin(), out.end(), [](const CatalogIndexInfo &i) { return i.primaryKey; });
    if (!hasPrimary) {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(name))));
        QStringList pkCols;
        while (sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_int(st, 5) > 0)
                pkCols << columnText(st, 1);
        if (pkCols.size() == 1) {
            CatalogIndexInfo ix;
            ix.name = QStringLiteral("PrimaryKey");
            ix.unique = true;
            ix.primaryKey = true;
            ix.columns = pkCols;
            out.insert(out.begin(), ix);
        }
    }
    return out;
}

void SqliteBackend::createTable(const QString &table, const std::vector<NewColumn> &cols)
{
    QStringList defs;
    for (const NewColumn &c : cols) {
        QString d = quoteIdent(c.name) + QLatin1Char(' ') + declaredTypeOfAdo(c.type, c.definedSize, c.autoIncrement);
        if (!c.nullable && !c.autoIncrement)
            d += QStringLiteral(" NOT NULL");
        defs << d;
    }
    exec(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(quoteIdent(table), defs.join(QStringLiteral(", "))));
    recordCreated(QStringLiteral("main"), table);
}

void SqliteBackend::dropTable(const QString &table)
{
    const auto it = links_.find(table.toUpper());
    if (it != links_.end()) {
        exec(QStringLiteral("SAVEPOINT zev_drop"));
        try {
            Stmt st(prepare(QStringLiteral("DELETE FROM main._links WHERE name = ? COLLATE NOCASE")));
            const QByteArray n = table.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE)
                raiseSqliteError(db_, rc, kSource);
            exec(QStringLiteral("RELEASE zev_drop"));
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK TO zev_drop; RELEASE zev_drop", nullptr, nullptr, nullptr);
            throw;
        }
        dropLinkObjects(table);
        links_.erase(it);
        return;
    }
    exec(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(table)));
    forgetCreated(QStringLiteral("main"), table);
}

void SqliteBackend::createIndex(const QString &table, const CatalogIndexInfo &index)
{
    const auto [schema, name] = resolveTable(table);
    QStringList cols;
    for (const QString &c : index.columns)
        cols << quoteIdent(c);
    exec(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
             .arg(index.unique || index.primaryKey ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(schema),
                  quoteIdent(sqliteIndexName(name, index.name)), quoteIdent(name), cols.join(QStringLiteral(", "))));
}

// The creation date is kept in the database the table is in ("GK.t": the ledger's), under
// the table's own name.
void SqliteBackend::recordCreated(const QString &schema, const QString &table)
{
    const QString meta = qualified(schema, QStringLiteral("_tables"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, "
                        "date_created DATETIME NOT NULL)").arg(meta));
    Stmt st(prepare(QStringLiteral("INSERT OR REPLACE INTO %1(name, date_created) VALUES (?, ?)").arg(meta)));
    const QByteArray n = table.toUtf8();
    const QByteArray d = vb::toIsoText(vb::Now()).toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, d.constData(), d.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
}

void SqliteBackend::forgetCreated(const QString &schema, const QString &table)
{
    if (!hasTable(schema, QStringLiteral("_tables")))
        return;
    Stmt st(prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(qualified(schema, QStringLiteral("_tables")))));
    const QByteArray n = table.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    sqlite3_step(st);
}

vb::Variant SqliteBackend::dateCreated(const QString &table)
{
    if (!hasTable(QStringLiteral("main"), QStringLiteral("_tables")))
        return vb::Variant::null();
    Stmt st(prepare(QStringLiteral("SELECT date_created FROM main._tables WHERE name = ?")));
    const QByteArray n = table.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_ROW)
        return vb::Variant::null();
    return readSqliteValue(st, 0, adDate);
}

// ---- attached databases and links -----------------------------------------------------------

void SqliteBackend::attachDatabase(const QString &alias, const QString &file)
{
    clearStatementCache();
    Stmt st(prepare(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE NOCASE")));
    const QByteArray a = alias.toUtf8();
    sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
        exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(alias)));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        raiseError(dberr::FileNotFound, kSource,
                   QStringLiteral("Datoteke podatkovne baze ni mogoče najti: %1").arg(QDir::toNativeSeparators(file)));
    // ATTACH would create a missing file; the check above keeps it from doing so.
    Stmt at(prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdent(alias))));
    const QByteArray f = QFileInfo(file).absoluteFilePath().toUtf8();
    sqlite3_bind_text(at, 1, f.constData(), f.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(at);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    // A file that is no database is found only when it is read.
    const QByteArray check = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdent(alias)).toUtf8();
    sqlite3_stmt *c = nullptr;
    int crc = sqlite3_prepare_v2(db_, check.constData(), -1, &c, nullptr);
    if (crc == SQLITE_OK)
        crc = sqlite3_step(c);
    sqlite3_finalize(c);
    if (crc != SQLITE_ROW && crc != SQLITE_DONE) {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_exec(db_, QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(alias)).toUtf8().constData(), nullptr, nullptr, nullptr);
        raiseError(dberr::NotDatabase, kSource,
                   QStringLiteral("Datoteka %1 ni veljavna podatkovna baza ali je poškodovana.").arg(QDir::toNativeSeparators(file)),
                   detail);
    }
}

void SqliteBackend::detachDatabase(const QString &alias)
{
    clearStatementCache();
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(alias)));
}

QString SqliteBackend::resolveLinkFile(const QString &stored) const
{
    QString s = stored.trimmed();
    if (s.isEmpty())
        return {};
    const bool windowsAbsolute = (s.size() > 2 && s[1] == QLatin1Char(':')) || s.startsWith(QLatin1String("\\\\"));
    QString path;
    if (windowsAbsolute || s.startsWith(QLatin1Char('/'))) {
        path = windowsAbsolute ? vb::mapWindowsPath(s) : s;
    } else {
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = QFileInfo(file_).absoluteDir().filePath(s);
    }
    path = vb::findFileNoCase(path);
    return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

QString SqliteBackend::aliasForFile(const QString &absoluteFile)
{
    const QString key = registryKey(absoluteFile);
    const auto it = linkAliases_.constFind(key);
    if (it != linkAliases_.constEnd())
        return *it;
    const QString alias = QStringLiteral("lnk%1").arg(++aliasCounter_);
    attachDatabase(alias, absoluteFile);
    linkAliases_.insert(key, alias);
    return alias;
}

void SqliteBackend::dropLinkObjects(const QString &linkName)
{
    sqlite3_exec(db_, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteIdent(linkName)).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
}

void SqliteBackend::makeLinkReachable(LinkInfo &link)
{
    link.alias.clear();
    const QString file = resolveLinkFile(link.sourceFile);
    if (file.isEmpty())
        return; // the source is missing: the link is listed but cannot be read
    try {
        const QString alias = aliasForFile(file);
        if (!hasTable(alias, link.sourceTable))
            return;
        exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2")
                 .arg(quoteIdent(link.name), qualified(alias, link.sourceTable)));
        link.alias = alias;
    } catch (const vb::Error &) {
        link.alias.clear();
    }
}

std::vector<SqliteBackend::LinkInfo> SqliteBackend::readLinks()
{
    for (const auto &[key, link] : links_)
        dropLinkObjects(link.name);
    links_.clear();
    for (auto it = linkAliases_.cbegin(); it != linkAliases_.cend(); ++it)
        sqlite3_exec(db_, QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(it.value())).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
    linkAliases_.clear();
    std::vector<LinkInfo> found;
    if (!hasTable(QStringLiteral("main"), QStringLiteral("_links")))
        return found;
    Stmt st(prepare(QStringLiteral("SELECT name, source_file, source_table FROM main._links")));
    while (sqlite3_step(st) == SQLITE_ROW)
        found.push_back({columnText(st, 0), columnText(st, 1), columnText(st, 2), {}});
    return found;
}

void SqliteBackend::reachLinks(std::vector<LinkInfo> &found)
{
    for (LinkInfo &l : found) {
        makeLinkReachable(l);
        links_[l.name.toUpper()] = l;
    }
}

void SqliteBackend::loadLinks()
{
    std::vector<LinkInfo> found = readLinks();
    reachLinks(found);
}

void SqliteBackend::relink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    const auto it = links_.find(linkName.toUpper());
    if (it == links_.end())
        raiseError(adoerr::ItemNotFound, QStringLiteral("db.Catalog"),
                   QStringLiteral("Povezane tabele %1 ni v podatkovni bazi.").arg(linkName));
    const QString table = sourceTable.isEmpty() ? it->second.sourceTable : sourceTable;
    // A DAO connect string (";DATABASE=<file>") names the file after its key.
    QString file = sourceFile.trimmed();
    const int key = file.indexOf(QLatin1String("DATABASE="), 0, Qt::CaseInsensitive);
    if (file.startsWith(QLatin1Char(';')) && key >= 0)
        file = file.mid(key + 9).section(QLatin1Char(';'), 0, 0).trimmed();
    Stmt st(prepare(QStringLiteral("UPDATE main._links SET source_file = ?, source_table = ? WHERE name = ? COLLATE NOCASE")));
    const QByteArray f = file.toUtf8(), t = table.toUtf8(), n = linkName.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), f.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, n.constData(), n.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    loadLinks();
}

void SqliteBackend::createLink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main._links(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, "
                        "source_file LONGTEXT NOT NULL, source_table VARCHAR(64) NOT NULL)"));
    Stmt st(prepare(QStringLiteral("INSERT INTO main._links(name, source_file, source_table) VALUES (?, ?, ?)")));
    const QByteArray n = linkName.toUtf8(), f = sourceFile.toUtf8(), t = sourceTable.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, f.constData(), f.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, t.constData(), t.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    loadLinks();
}

} // namespace db
