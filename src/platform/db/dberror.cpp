/*
 * Turns failures into vb::Error exceptions that carry a number, a Slovenian sentence for the user
 * and a technical detail. raiseError throws what it is given, while raiseSqliteError first chooses
 * the number and sentence from the SQLite result code, looking at the engine's English message
 * where the code alone is too coarse. When a database cannot be opened, the handle's database
 * files are also checked for a rollback journal that this account may not write. Neither raising
 * function returns.
 */
#include "platform/db/dberror.h"

#include <QDir>

#include <sqlite3.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// A database of the handle cannot be opened because of the journal beside it: a program of
// another account ended in the middle of a write and left it, in a folder that does not keep its
// files in the users' group, so this account may not write it and cannot play it back. The
// words for that, naming the journal and its account; empty when no such journal is there.
QString journalOfAnotherAccount(sqlite3 *handle)
{
    if (!handle)
        return {};
    // Index 0 is the main database, 1 the temporary one, and attached files follow;
    // sqlite3_db_name gives null past the last, which ends the loop.
    for (int i = 0; const char *schema = sqlite3_db_name(handle, i); ++i) {
        const char *file = sqlite3_db_filename(handle, schema);
        if (!file || !*file)
            continue;
        const QByteArray journal = QByteArray(file) + "-journal";
        struct stat st {};
        // A journal that is missing, or that this account may write, does not explain the failure,
        // so the next database is tried.
        if (::stat(journal.constData(), &st) != 0 || ::access(journal.constData(), W_OK) == 0)
            continue;
        // The numeric id stays when the account has no passwd entry or the lookup fails, for
        // instance because the entry does not fit the buffer.
        QString owner = QString::number(st.st_uid);
        struct passwd pw {}, *found = nullptr;
        char buffer[1024];
        if (::getpwuid_r(st.st_uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
            owner = QString::fromLocal8Bit(found->pw_name);
        // One arg call with all three texts fills them in a single pass, so a "%2" inside a path
        // stays as it is; chained calls would replace it.
        return QStringLiteral("Datoteke podatkovne baze ni mogoče odpreti: ob bazi %1 je ostal dnevnik %2 uporabnika %3, "
                              "katerega program se je končal sredi pisanja, ta uporabnik pa vanj ne sme pisati. "
                              "Bazo naj odpre uporabnik %3 (program jo pri tem uredi), skrbnik pa naj mapi podatkovnih baz "
                              "nastavi skupino uporabnikov in bit setgid, kot opisujejo navodila. "
                              "Dnevnika ne brišite: v njem so podatki za popravilo baze.")
            .arg(QDir::toNativeSeparators(QString::fromUtf8(file)), QDir::toNativeSeparators(QString::fromUtf8(journal)), owner);
    }
    return {};
}

} // namespace

void raiseError(long number, const QString &source, const QString &description, const QString &detail)
{
    throw vb::Error(number, source, description, detail);
}

void raiseSqliteError(sqlite3 *handle, int rc, const QString &source, const QString &sql)
{
    // The handle's message can name the table, column or token, but it describes only the latest
    // call, so it is copied before anything else uses the handle. Without a handle only the
    // general text of rc is available.
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
    const QString detail = sql.isEmpty() ? message : message + QStringLiteral("\n") + sql;
    // The low byte holds the primary code and the higher bits the extended reason:
    // SQLITE_CONSTRAINT_UNIQUE, 2067, gives 19, SQLITE_CONSTRAINT. Cases below that need the
    // reason compare the full rc.
    const int primary = rc & 0xff;
    // This number and the text after it stand for whatever no branch below recognises; branches
    // that set only the text, such as a full disk, keep this number.
    long number = adoerr::EngineError;
    QString text = QStringLiteral("Napaka podatkovne baze: ") + message;

    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        number = dberr::Locked;
        text = QStringLiteral("Podatkovna baza je zaklenjena: uporablja jo drug uporabnik ali druga povezava.");
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        number = dberr::NotDatabase;
        text = QStringLiteral("Datoteka ni veljavna podatkovna baza ali je poškodovana.");
        break;
    case SQLITE_READONLY:
        if (rc == SQLITE_READONLY_DBMOVED) {
            // The file was replaced or removed under this connection (by another program or
            // user): what it reads and writes is no longer the database.
            number = dberr::DatabaseMoved;
            text = QStringLiteral("Datoteko podatkovne baze je medtem zamenjal ali premaknil drug uporabnik ali program. "
                                  "Zaprite program in ga znova zaženite.");
            break;
        }
        text = QStringLiteral("Podatkovne baze ni mogoče spreminjati (samo za branje).");
        break;
    case SQLITE_AUTH:
        // Denied by the handle's authorizer: a file of an earlier version not yet converted.
        number = dberr::ReadOnly;
        text = QStringLiteral("Podatkovna baza je zapisana v obliki starejše različice programa in je ob odprtju ni bilo "
                              "mogoče pretvoriti (je samo za branje ali jo je takrat spreminjal drug uporabnik). "
                              "Dokler ni pretvorjena, je program ne spreminja; pretvori jo, ko je ne bo spreminjal nihče "
                              "drug (ali jo pretvori uporabnik, ki vanjo sme pisati). Poskusite znova kasneje.");
        break;
    case SQLITE_CANTOPEN:
        number = dberr::FileNotFound;
        text = journalOfAnotherAccount(handle);
        if (text.isEmpty())
            text = QStringLiteral("Datoteke podatkovne baze ni mogoče odpreti.");
        break;
    case SQLITE_INTERRUPT:
        number = dberr::Timeout;
        text = QStringLiteral("Ukaz je trajal predolgo in je bil prekinjen.");
        break;
    case SQLITE_FULL:
        text = QStringLiteral("Na disku ni dovolj prostora za podatkovno bazo.");
        break;
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            number = dberr::NullNotAllowed;
            // The part after the first colon is the column: "NOT NULL constraint failed: t.c"
            // gives "t.c".
            text = QStringLiteral("Polje ne sme biti prazno (Null): ") + message.section(QLatin1Char(':'), 1).trimmed();
        } else if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            number = dberr::DuplicateKey;
            text = QStringLiteral("Vrednost ključa se podvaja; zapis ni bil shranjen.");
        } else {
            text = QStringLiteral("Zapis krši pravilo podatkovne baze in ni bil shranjen.");
        }
        break;
    case SQLITE_ERROR:
        // SQLite reports all these faults with the same general code, so only the wording of its
        // message tells them apart.
        if (message.startsWith(QLatin1String("no such table")) || message.startsWith(QLatin1String("no such view"))) {
            number = dberr::UnknownTable;
            text = QStringLiteral("Tabele ali poizvedbe ni mogoče najti: ") + message.section(QLatin1Char(':'), 1).trimmed();
        } else if (message.startsWith(QLatin1String("no such column"))) {
            number = dberr::UnknownColumn;
            text = QStringLiteral("Neznano polje v stavku SQL: ") + message.section(QLatin1Char(':'), 1).trimmed();
        } else if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("incomplete input"))
                   || message.startsWith(QLatin1String("unrecognized token"))) {
            number = dberr::SyntaxError;
            text = QStringLiteral("Napaka v sintaksi stavka SQL.");
        } else if (message.startsWith(QLatin1String("no such function"))) {
            number = dberr::SyntaxError;
            text = QStringLiteral("Neznana funkcija v stavku SQL: ") + message.section(QLatin1Char(':'), 1).trimmed();
        } else if (message.contains(QLatin1String("already exists"))) {
            // SQLite: 'table "X" already exists' or 'index X already exists': the name alone.
            QString name = message.section(QLatin1Char('"'), 1, 1);
            if (name.isEmpty())
                name = message.section(QLatin1Char(' '), 1, 1);
            // The length check leaves a bare "[]" as it is rather than reducing it to an empty
            // name.
            if (name.size() > 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
                name = name.mid(1, name.size() - 2);
            text = QStringLiteral("Objekt s tem imenom že obstaja: ") + name;
        }
        break;
    default:
        break;
    }
    throw vb::Error(number, source, text, detail);
}

} // namespace db
