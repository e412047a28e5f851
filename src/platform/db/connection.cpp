/*
 * Turns an ADO-style connection string into an open backend (SQLite for Jet files, a registered
 * factory for SQL Server and ODBC) and passes statements, transactions and attached files to it.
 * Open parses the string, checks the file and creates backend_, whose presence is what marks the
 * connection as open. Calls then reach the backend through openBackend, or through backend, which
 * first finishes the deferred part of opening. A process-wide list of connections with an open
 * transaction, guarded by one mutex, lets a write be refused when an outer task holds the same
 * file. The list is matched by file identity and by the depth of nested event processing.
 */
#include "platform/db/connection.h"

#include "platform/db/dberror.h"
#include "platform/db/readaheadvfs.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitebackend.h"
#include "platform/vb/doevents.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

namespace db {

namespace {

const QString kSource = QStringLiteral("db.Connection");

// A function-local static is built on the first call, so a factory may be registered from the
// static initialisation of another source file. It stays empty until then, which Open tests before
// calling it.
OdbcBackendFactory &odbcFactory()
{
    static OdbcBackendFactory f;
    return f;
}

ShapeProvider &shapeProviderRef()
{
    static ShapeProvider p;
    return p;
}

// Splits "key=value;key=value" honouring values in double quotes or braces.
QList<QPair<QString, QString>> splitPairs(const QString &s)
{
    QList<QPair<QString, QString>> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        // Separators and blanks before a key are skipped together, so ";;" or a trailing "; " adds
        // no pair.
        while (i < n && (s[i] == QLatin1Char(';') || s[i].isSpace()))
            ++i;
        const int ks = i;
        while (i < n && s[i] != QLatin1Char('=') && s[i] != QLatin1Char(';'))
            ++i;
        // A key that meets ';' or the end before any '=' is kept with an empty value: "DSN;X=1"
        // gives DSN with nothing and X with 1.
        const QString key = s.mid(ks, i - ks).trimmed();
        QString value;
        if (i < n && s[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && s[i] == QLatin1Char(' '))
                ++i;
            // The opening character picks its closer, and up to that closer a ';' is ordinary
            // text: Data Source="a;b.mdb" gives a;b.mdb. Without a closer the value runs to the
            // end of the string.
            if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'') || s[i] == QLatin1Char('{'))) {
                const QChar close = s[i] == QLatin1Char('{') ? QLatin1Char('}') : s[i];
                const int vs = ++i;
                while (i < n && s[i] != close)
                    ++i;
                value = s.mid(vs, i - vs);
                if (i < n)
                    ++i;
                // Whatever stands between the closing quote and the next ';' is dropped, so it
                // cannot be taken for the start of the next key.
                while (i < n && s[i] != QLatin1Char(';'))
                    ++i;
            } else {
                const int vs = i;
                while (i < n && s[i] != QLatin1Char(';'))
                    ++i;
                value = s.mid(vs, i - vs).trimmed();
            }
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

// Only the start of the name is compared, so any version suffix is accepted, such as the ".4.0" of
// Microsoft.Jet.OLEDB.4.0.
bool isJetProvider(const QString &p)
{
    const QString u = p.toUpper();
    return u.startsWith(QLatin1String("MICROSOFT.JET.OLEDB")) || u.startsWith(QLatin1String("MICROSOFT.ACE.OLEDB"));
}

bool isJetFileHeader(const QByteArray &head)
{
    // The signature takes 4 bytes and then 15 characters, hence the minimum of 19. The size is
    // tested first because at() must not be called beyond the end of the array.
    return head.size() >= 19 && head.at(0) == 0 && head.at(1) == 1 && head.at(2) == 0 && head.at(3) == 0
        && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

// The connections of the process with a transaction open (the holders that a write, a close or
// a command of another task must not reach).
QMutex &holdersMutex()
{
    static QMutex m;
    return m;
}

// Read or change this list only with holdersMutex locked. It holds plain pointers and owns
// nothing, so a connection has to leave it before it is destroyed.
std::vector<const Connection *> &holders()
{
    static std::vector<const Connection *> h;
    return h;
}

} // namespace

FileIdentity FileIdentity::of(const QString &file)
{
    struct stat st {};
    // When the file cannot be examined the result keeps inode 0, which valid() reports as no
    // identity. stat follows symbolic links, so a link and its target compare equal.
    if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

ConnectionStringParts ConnectionStringParts::parse(const QString &connectionString)
{
    ConnectionStringParts p;
    // The first of several equal keys wins, whatever their letter case: "Data Source=a;DATA
    // SOURCE=b" gives a.
    for (const auto &kv : splitPairs(connectionString))
        if (!p.keys.contains(kv.first.toUpper()))
            p.keys.insert(kv.first.toUpper(), kv.second);
    QString provider = p.keys.value(QStringLiteral("PROVIDER"));
    // Under MSDataShape the outer provider only adds shaping, so the kind is chosen from Data
    // Provider: "Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0" gives Jet with
    // dataShaping set.
    if (provider.toUpper().startsWith(QLatin1String("MSDATASHAPE"))) {
        p.dataShaping = true;
        provider = p.keys.value(QStringLiteral("DATA PROVIDER"));
    }
    p.provider = provider;
    p.dataSource = p.keys.value(QStringLiteral("DATA SOURCE"));
    if (p.dataSource.isEmpty())
        p.dataSource = p.keys.value(QStringLiteral("DBQ"));
    // The order of the tests decides mixed strings. A SQL Server provider wins over a DSN key, and
    // DRIVER wins over the file extension, so "Driver={...};DBQ=X.MDB" is Odbc and not Jet.
    const QString up = provider.toUpper();
    if (up.startsWith(QLatin1String("SQLOLEDB")) || up.startsWith(QLatin1String("SQLNCLI")) || up.startsWith(QLatin1String("MSOLEDBSQL")))
        p.kind = SqlServer;
    else if (isJetProvider(provider))
        p.kind = Jet;
    else if (up.startsWith(QLatin1String("MSDASQL")) || p.keys.contains(QStringLiteral("DSN")) || p.keys.contains(QStringLiteral("DRIVER")))
        p.kind = Odbc;
    else if (provider.isEmpty() && !p.dataSource.isEmpty() && p.dataSource.toUpper().endsWith(QLatin1String(".MDB")))
        p.kind = Jet; // a bare "Data Source=…\X.MDB" (the Jet provider is ADO's default for files)
    return p;
}

void configureSqlite()
{
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

Connection::Connection() = default;

Connection::~Connection()
{
    // Close can throw, for example HeldByAnotherTask, and an exception leaving a destructor would
    // end the program.
    try {
        Close();
    } catch (...) {
    }
    // Needed even after Close has thrown: the list of holders would otherwise keep a pointer to a
    // destroyed object.
    setTransactionOpen(false);
}

void Connection::setTransactionOpen(bool open)
{
    QMutexLocker lock(&holdersMutex());
    auto &h = holders();
    // Erasing before adding keeps a connection in the list at most once, however often it is
    // marked open.
    std::erase(h, this);
    if (open)
        h.push_back(this);
}

void Connection::setConnectionString(const QString &s)
{
    if (backend_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Povezava je že odprta; niza povezave ni mogoče spremeniti."));
    connectionString_ = s;
}

void Connection::setCommandTimeout(int seconds)
{
    // Kept for the next Open as well as passed on at once to a backend that is already open.
    commandTimeout_ = seconds;
    if (backend_)
        backend_->setCommandTimeout(seconds);
}

void Connection::setMode(int mode)
{
    // The mode is read only while Open creates the backend, so a later change could not take
    // effect.
    if (backend_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Načina odprte povezave ni mogoče spremeniti."));
    mode_ = mode;
}

QString Connection::Provider() const
{
    return parts_.dataShaping ? QStringLiteral("MSDataShape") : parts_.provider;
}

QString Connection::resolveJetFile(const QString &dataSource)
{
    const QString ds = dataSource.trimmed();
    if (ds.isEmpty())
        return {};
    QString path = vb::mapWindowsPath(ds);
    path = vb::findFileNoCase(path);
    const QFileInfo fi(path);
    // Only a regular file counts; a folder of that name gives the same empty result as a missing
    // file.
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

void Connection::Open(const QString &connectionString, const QString &, const QString &, long)
{
    if (backend_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Povezava je že odprta."));
    if (!connectionString.isEmpty())
        connectionString_ = connectionString;
    // What was parsed and the file's name and identity are reset here and not in Close, so they
    // can still be read after closing. backend_ is assigned only once the checks have passed, so
    // an Open that throws leaves the connection closed, though with the new string and parts.
    parts_ = ConnectionStringParts::parse(connectionString_);
    databaseFile_.clear();
    fileIdentity_ = {};
    transactionLevel_ = 0;
    setTransactionOpen(false);

    switch (parts_.kind) {
    case ConnectionStringParts::Jet: {
        if (parts_.dataSource.trimmed().isEmpty())
            raiseError(dberr::FileNotFound, kSource,
                       QStringLiteral("V nizu povezave ni navedena datoteka podatkovne baze (Data Source)."), connectionString_);
        const QString file = resolveJetFile(parts_.dataSource);
        if (file.isEmpty())
            raiseError(dberr::FileNotFound, kSource,
                       QStringLiteral("Datoteke podatkovne baze %1 ni mogoče najti.").arg(parts_.dataSource),
                       vb::mapWindowsPath(parts_.dataSource.trimmed()));
        // 32 bytes cover both signatures looked for below, the 19 bytes of Jet and the 15 of
        // SQLite. Jet is tested first so that an old database gets the message about converting it
        // rather than the one about a damaged file.
        const QByteArray head = readFileStart(file, 32);
        if (isJetFileHeader(head))
            raiseError(dberr::NotDatabase, kSource,
                       QStringLiteral("Datoteka %1 je podatkovna baza starega formata (Jet), ki je ta program ne bere. "
                                      "Pretvorite jo v obliko, ki jo program uporablja.").arg(QDir::toNativeSeparators(file)));
        // An empty file passes, because SQLite takes a file of zero length for a new, empty
        // database.
        if (!head.isEmpty() && !head.startsWith("SQLite format 3"))
            raiseError(dberr::NotDatabase, kSource,
                       QStringLiteral("Datoteka %1 ni veljavna podatkovna baza ali je poškodovana.").arg(QDir::toNativeSeparators(file)));
        // The exclusive mode is 12, two bits, so both must be set: mode 4 gives 4 after the mask,
        // which is not 12, and opens shared.
        const bool exclusive = (mode_ & adModeShareExclusive) == adModeShareExclusive;
        backend_ = std::make_unique<SqliteBackend>(file, exclusive, commandTimeout_);
        databaseFile_ = file;
        fileIdentity_ = FileIdentity::of(file);
        break;
    }
    case ConnectionStringParts::SqlServer:
    case ConnectionStringParts::Odbc:
        if (!odbcFactory())
            raiseError(adoerr::ProviderNotFound, kSource,
                       QStringLiteral("Povezava s strežnikom SQL (ODBC) v tej različici programa še ni na voljo."),
                       connectionString_);
        backend_ = odbcFactory()(parts_, commandTimeout_);
        if (!backend_)
            raiseError(adoerr::ProviderNotFound, kSource,
                       QStringLiteral("Povezave s strežnikom SQL ni mogoče odpreti."), connectionString_);
        break;
    case ConnectionStringParts::Unknown:
    default:
        raiseError(adoerr::ProviderNotFound, kSource,
                   parts_.provider.isEmpty()
                       ? QStringLiteral("Niz povezave ne navaja ponudnika podatkov ali datoteke podatkovne baze.")
                       : QStringLiteral("Ponudnika podatkov %1 ni mogoče najti.").arg(parts_.provider),
                   connectionString_);
    }
}

void Connection::Close()
{
    if (!backend_)
        return;
    // The task that holds the transaction goes on writing after the caller returns: closed under
    // it, its work so far would be rolled back and the rest written outside any transaction.
    if (heldByOuterTask())
        throw HeldByAnotherTask(shownName(), QStringLiteral("Povezave s podatkovno bazo %1 ni mogoče zapreti.").arg(shownName()));
    // The backend is moved out before it is closed, so the connection already counts as closed,
    // with no transaction and nothing attached, even if close() throws. The local pointer then
    // destroys it in either case.
    std::unique_ptr<Backend> b = std::move(backend_);
    transactionLevel_ = 0;
    setTransactionOpen(false);
    attached_.clear();
    b->close();
}

int Connection::State() const
{
    return backend_ ? adStateOpen : adStateClosed;
}

// For callers that must not trigger the deferred part of opening, such as AttachDatabaseWhenUsed
// and backendFor.
Backend &Connection::openBackend() const
{
    if (!backend_)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Povezava s podatkovno bazo ni odprta."));
    return *backend_;
}

Backend &Connection::backend() const
{
    Backend &b = openBackend();
    b.finishOpening();
    return b;
}

Backend &Connection::backendFor(const QString &statement) const
{
    Backend &b = openBackend();
    // The backend judges from the text whether the statement needs the deferred work; otherwise
    // that work stays pending for a later call.
    if (b.needsFinishedOpening(statement))
        b.finishOpening();
    return b;
}

sqlite3 *Connection::sqliteHandle() const
{
    // A closed connection gives nullptr here instead of an error. The isSqlite test is also what
    // makes the static_cast below valid.
    if (!backend_ || !backend_->isSqlite())
        return nullptr;
    backend_->finishOpening();
    return static_cast<SqliteBackend *>(backend_.get())->handle();
}

namespace {
// Whether a statement may change the database: anything but a SELECT that makes no table.
bool mayWrite(const QString &sql)
{
    // Opening parentheses may precede SELECT, as in "(SELECT a FROM t)". A statement that starts
    // with any other word, WITH included, counts as a write.
    static const QRegularExpression select(QStringLiteral("^\\s*\\(*\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"), QRegularExpression::CaseInsensitiveOption);
    // INTO is looked for anywhere in the text, even inside a quoted literal, so in doubt a
    // statement is treated as a write.
    return !select.match(sql).hasMatch() || into.match(sql).hasMatch();
}
} // namespace

long Connection::Execute(const QString &commandText, long options)
{
    Backend &b = backend();
    // With a table option the text is a table's name: the table is opened and its row count
    // returned. Nothing is written, so the check for a holder is not reached.
    if ((options & adCmdTable) == adCmdTable || (options & adCmdTableDirect) == adCmdTableDirect)
        return static_cast<long>(b.openTable(commandText).rowCount());
    // The depth is tested first, which spares ordinary calls the lock and the pattern matching.
    // Reads pass even while another task holds the database.
    if (vb::doEventsDepth > 0 && holderAbove() && mayWrite(commandText))
        refuseWriteOfAnotherTask();
    return b.execute(commandText);
}

std::shared_ptr<Recordset> Connection::ExecuteRecordset(const QString &commandText)
{
    auto rs = std::make_shared<Recordset>();
    rs->setCursorLocation(adUseClient);
    // shared_from_this requires that a shared_ptr already owns the connection, as one made by
    // create() does; on any other object it throws std::bad_weak_ptr.
    rs->Open(commandText, shared_from_this(), adOpenStatic, adLockReadOnly);
    return rs;
}

HeldByAnotherTask::HeldByAnotherTask(const QString &database)
    : vb::Error(dberr::Locked, kSource,
                QStringLiteral("Podatkovno bazo %1 ravnokar spreminja drugo opravilo programa (npr. gradnja obola). "
                               "Poskusite znova, ko bo končano.")
                    .arg(database))
{
}

HeldByAnotherTask::HeldByAnotherTask(const QString &database, const QString &refused)
    : vb::Error(dberr::Locked, kSource,
                refused + QLatin1Char(' ')
                    + QStringLiteral("Podatkovno bazo %1 ravnokar spreminja drugo opravilo programa (npr. gradnja obola). "
                                     "Poskusite znova, ko bo končano.")
                          .arg(database))
{
}

QString Connection::shownName() const
{
    // There is no file name for a backend other than SQLite or before the first successful Open,
    // so a general word fills its place in the messages.
    return databaseFile_.isEmpty() ? QStringLiteral("programa") : QFileInfo(databaseFile_).fileName();
}

// This connection's own transaction is looked at first, then those of other connections on the
// same file. The second step is needed because two connections may have the same database open,
// and the outer task may hold its transaction on the other one.
const Connection *Connection::holderAbove() const
{
    if (heldByOuterTask())
        return this;
    QMutexLocker lock(&holdersMutex());
    // Without this test two connections that have no file, both with device 0 and inode 0, would
    // compare equal and block each other.
    if (!fileIdentity_.valid())
        return nullptr;
    for (const Connection *h : holders())
        if (h != this && h->heldByOuterTask() && h->fileIdentity_ == fileIdentity_)
            return h;
    return nullptr;
}

void Connection::refuseWriteOfAnotherTask() const
{
    // At depth 0 no transaction can belong to an outer task, since its recorded depth is never
    // below 0. Returning here only saves taking the lock.
    if (vb::doEventsDepth == 0)
        return;
    if (const Connection *h = holderAbove())
        throw HeldByAnotherTask(h->shownName());
}

QStringList Connection::databasesHeldByTasks()
{
    QStringList out;
    QMutexLocker lock(&holdersMutex());
    // Names are compared as shown, without regard to case, so several connections holding one file
    // give a single entry.
    for (const Connection *h : holders())
        if (h->heldByOuterTask() && !out.contains(h->shownName(), Qt::CaseInsensitive))
            out << h->shownName();
    return out;
}

QString Connection::heldByTaskRefusal(const QString &command, const QStringList &databases)
{
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the command's
    // name is left as text.
    return QStringLiteral("Ukaz \"%1\" ni mogoč, dokler drugo opravilo programa (npr. gradnja obola, uvoz plana ali "
                          "delitev) spreminja podatkovno bazo %2. Počakajte, da se opravilo konča, in ukaz ponovite.")
        .arg(command, databases.join(QStringLiteral(", ")));
}

long Connection::BeginTrans()
{
    Backend &b = backend();
    // Checked before the nesting test, so a task that meets the holder's transaction on this same
    // connection gets the "held by another task" refusal, which can be retried, and not the one
    // about nested transactions.
    refuseWriteOfAnotherTask();
    if (transactionLevel_ > 0)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Gnezdene transakcije niso podprte."));
    b.beginTransaction();
    transactionLevel_ = 1;
    // The depth tells the holder from tasks started inside its wait. A transaction begun at depth
    // 0 is foreign to code running at depth 1, since 1 > 0. One begun at depth 1 belongs to that
    // code, since 1 > 1 is false.
    transactionDepth_ = vb::doEventsDepth;
    setTransactionOpen(true);
    return transactionLevel_;
}

void Connection::CommitTrans()
{
    Backend &b = backend();
    if (transactionLevel_ == 0)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nobena transakcija ni odprta."));
    // A task running inside the holder's wait must not commit the holder's half-finished work.
    refuseWriteOfAnotherTask();
    b.commitTransaction();
    // Reached only when the commit succeeded. If it throws, the level stays 1 and the connection
    // stays listed, so RollbackTrans can still be called.
    transactionLevel_ = 0;
    setTransactionOpen(false);
}

void Connection::RollbackTrans()
{
    Backend &b = backend();
    if (transactionLevel_ == 0)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nobena transakcija ni odprta."));
    // The same guard as in CommitTrans: an inner task may not throw away what the outer one has
    // written so far.
    refuseWriteOfAnotherTask();
    b.rollbackTransaction();
    transactionLevel_ = 0;
    setTransactionOpen(false);
}

void Connection::RefreshCache()
{
    // Called for its effects: it raises the error of a closed connection and finishes any pending
    // part of opening.
    backend();
}

void Connection::AttachDatabase(const QString &alias, const QString &file)
{
    Backend &b = backend();
    const QString path = attachableFile(file);
    b.attachDatabase(alias, path);
    // Noted only after the backend has accepted the file, so a failed attach leaves the list as it
    // was.
    noteAttached(alias, path);
}

void Connection::AttachDatabaseWhenUsed(const QString &alias, const QString &file)
{
    // Uses openBackend on purpose: backend() would finish the opening now and defeat the delay.
    Backend &b = openBackend();
    const QString path = attachableFile(file);
    b.attachDatabaseWhenUsed(alias, path);
    noteAttached(alias, path);
}

void Connection::noteAttached(const QString &alias, const QString &file)
{
    // Any earlier entry of the alias goes first, in whatever letter case, so "gk" replaces "GK".
    // An empty file then means removal alone, which is how DetachDatabase uses it.
    std::erase_if(attached_, [&](const auto &a) { return a.first.compare(alias, Qt::CaseInsensitive) == 0; });
    if (!file.isEmpty())
        attached_.emplace_back(alias, file);
}

QString Connection::attachableFile(const QString &file) const
{
    QString path = vb::findFileNoCase(vb::mapWindowsPath(file.trimmed()));
    // A relative name is tried beside the open database, and a file found there wins over one in
    // the working directory: with /data/A.MDB open, "X.MDB" becomes /data/X.MDB if that file
    // exists.
    if (QFileInfo(path).isRelative() && !databaseFile_.isEmpty()) {
        const QString beside = QFileInfo(databaseFile_).absoluteDir().filePath(path);
        if (QFileInfo(vb::findFileNoCase(beside)).isFile())
            path = vb::findFileNoCase(beside);
    }
    if (!QFileInfo(path).isFile())
        raiseError(dberr::FileNotFound, kSource,
                   QStringLiteral("Datoteke podatkovne baze %1 ni mogoče najti.").arg(file));
    if (isJetFileHeader(readFileStart(path, 32)))
        raiseError(dberr::NotDatabase, kSource,
                   QStringLiteral("Datoteka %1 je podatkovna baza starega formata (Jet), ki je ta program ne bere.")
                       .arg(QDir::toNativeSeparators(path)));
    // Made absolute so that a deferred attach does not depend on the working directory at the time
    // of first use.
    return QFileInfo(path).absoluteFilePath();
}

void Connection::DetachDatabase(const QString &alias)
{
    backend().detachDatabase(alias);
    noteAttached(alias, QString());
}

void Connection::Relink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    Backend &b = backend();
    // Besides giving a clear message, this test is what allows the cast to SqliteBackend below.
    if (!b.isSqlite())
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Povezane tabele so mogoče le v datotekah podatkovnih baz."));
    refuseWriteOfAnotherTask();
    static_cast<SqliteBackend &>(b).relink(linkName, sourceFile, sourceTable);
}

namespace {

// The mutex guards both the handler and the set of files already told.
struct Notices {
    QMutex mutex;
    Connection::NoticeHandler handler;
    QSet<QString> told; // the files' canonical paths
};

Notices &notices()
{
    static Notices n;
    return n;
}

} // namespace

void Connection::setNoticeHandler(NoticeHandler handler)
{
    QMutexLocker lock(&notices().mutex);
    notices().handler = std::move(handler);
}

void Connection::tellNotice(const QString &file, const QString &text)
{
    NoticeHandler handler;
    {
        QMutexLocker lock(&notices().mutex);
        const QString canonical = QFileInfo(file).canonicalFilePath();
        // A file that does not exist has no canonical path, so the name as given serves as the
        // key. Otherwise different paths to one file share a key and its notice is given once.
        const QString key = canonical.isEmpty() ? file : canonical;
        // Untold while nobody shows it: the next connection that reads the file tells it then.
        if (!notices().handler || notices().told.contains(key))
            return;
        // Marked as told before the handler runs and under the same lock, so two connections
        // reading the file at once cannot both tell it.
        notices().told.insert(key);
        handler = notices().handler;
    }
    // Called from a copy after the lock is released: a handler that itself reached tellNotice or
    // setNoticeHandler would otherwise deadlock on the non-recursive mutex.
    if (handler)
        handler(text);
}

void Connection::setOdbcBackendFactory(OdbcBackendFactory factory)
{
    // Assigned without a lock, so register the factory before other threads open connections. It
    // serves later calls of Open; backends already created stay as they are.
    odbcFactory() = std::move(factory);
}

void Connection::setShapeProvider(ShapeProvider provider)
{
    shapeProviderRef() = std::move(provider);
}

const ShapeProvider &Connection::shapeProvider()
{
    return shapeProviderRef();
}

} // namespace db
