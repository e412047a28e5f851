/*
 * Builds the text that ODBC connects with from the already parsed keys of a connection string. The
 * pieces are gathered in a list and joined with semicolons, the driver or DSN ahead of the others.
 * Values taken from the parsed string pass through one quoting function, so that a semicolon
 * inside a value cannot start a new key. For SQL Server the several ADO spellings of a key are
 * reduced to one ODBC key; other strings keep their key names. Nothing is kept between calls.
 */
#include "platform/db/odbc_connstr.h"

#include "platform/db/dberror.h"

#include <QStringList>

namespace db {

namespace {

const QString kSource = QStringLiteral("db.Odbc");

bool isYes(const QString &v)
{
    const QString u = v.trimmed().toUpper();
    return u == QLatin1String("SSPI") || u == QLatin1String("YES") || u == QLatin1String("TRUE") || u == QLatin1String("1");
}

// The first non-empty value among the keys.
QString firstOf(const ConnectionStringParts &p, std::initializer_list<const char *> keys)
{
    // The order of the keys is the order of preference. A blank value counts as missing, so the
    // next spelling is tried.
    for (const char *k : keys) {
        const QString v = p.value(QString::fromLatin1(k));
        if (!v.trimmed().isEmpty())
            return v.trimmed();
    }
    return {};
}

} // namespace

QString odbcValue(const QString &value)
{
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}'))
        || value.contains(QLatin1Char(' '))) {
        // Inside braces only "}" has to be doubled: "a;b}c" becomes "{a;b}}c}".
        QString v = value;
        v.replace(QLatin1Char('}'), QStringLiteral("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    return value;
}

QString odbcConnectionString(const ConnectionStringParts &parts)
{
    QStringList out;
    if (parts.kind == ConnectionStringParts::SqlServer) {
        if (isYes(parts.value(QStringLiteral("Integrated Security"))) || isYes(parts.value(QStringLiteral("Trusted_Connection"))))
            raiseError(adoerr::ProviderNotFound, kSource,
                       QStringLiteral("Prijava v strežnik SQL z uporabniškim računom sistema Windows (Integrated Security, "
                                      "Trusted_Connection) tukaj ni mogoča. V nizu povezave navedite uporabnika "
                                      "(User ID) in geslo (Password) strežnika SQL."));
        // resolveDriver compares the start of the finished string with exactly this text, so this
        // piece has to stay first and keep its spelling.
        out << QStringLiteral("Driver=") + QString::fromLatin1(kSqlServerOdbcDriver);
        QString server = firstOf(parts, {"DATA SOURCE", "SERVER", "ADDRESS", "ADDR"});
        if (server.isEmpty())
            raiseError(adoerr::ProviderNotFound, kSource,
                       QStringLiteral("V nizu povezave s strežnikom SQL ni naveden strežnik (Data Source)."));
        if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
            server = server.mid(4);
        if (server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            server = QStringLiteral("localhost");
        QString port;
        // ADO writes the port after a comma, while here it is a key of its own: "tcp:srv1,1433"
        // gives Server=srv1 and Port=1433.
        const int comma = server.indexOf(QLatin1Char(','));
        if (comma > 0) {
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        out << QStringLiteral("Server=") + odbcValue(server);
        if (!port.isEmpty())
            out << QStringLiteral("Port=") + odbcValue(port);
        const QString database = firstOf(parts, {"INITIAL CATALOG", "DATABASE"});
        if (!database.isEmpty())
            out << QStringLiteral("Database=") + odbcValue(database);
        const QString user = firstOf(parts, {"USER ID", "UID", "USER"});
        if (!user.isEmpty())
            out << QStringLiteral("UID=") + odbcValue(user);
        // Unlike the values read by firstOf, the password is not trimmed: blanks at its ends may
        // belong to it, and odbcValue then puts it in braces.
        const QString password = parts.value(QStringLiteral("PASSWORD")).isEmpty() ? parts.value(QStringLiteral("PWD"))
                                                                                  : parts.value(QStringLiteral("PASSWORD"));
        if (!password.isEmpty())
            out << QStringLiteral("PWD=") + odbcValue(password);
        return out.join(QLatin1Char(';'));
    }
    // An ODBC string: DSN or Driver first (the one ODBC takes), the rest as written; the keys
    // that only ADO reads are left out.
    for (const char *first : {"DSN", "FILEDSN", "DRIVER"}) {
        const QString key = QString::fromLatin1(first);
        if (parts.keys.contains(key))
            out << key + QLatin1Char('=') + odbcValue(parts.keys.value(key));
    }
    for (auto it = parts.keys.constBegin(); it != parts.keys.constEnd(); ++it) {
        const QString &key = it.key();
        // The first three were written by the loop above and must not appear twice.
        if (key == QLatin1String("DSN") || key == QLatin1String("FILEDSN") || key == QLatin1String("DRIVER")
            || key == QLatin1String("PROVIDER") || key == QLatin1String("DATA PROVIDER"))
            continue;
        out << key + QLatin1Char('=') + odbcValue(it.value());
    }
    return out.join(QLatin1Char(';'));
}

} // namespace db
