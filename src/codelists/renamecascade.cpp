#include "codelists/renamecascade.h"

#include "codelists/codelistwindow.h"
#include "platform/db/connection.h"
#include "platform/vb/error.h"

namespace codelists {

namespace {
QString statement(const char *table, const char *column, const QString &newCode, const QString &oldCode)
{
    return QStringLiteral("update %1 set %2='%3' where %2='%4' ")
        .arg(QString::fromLatin1(table), QString::fromLatin1(column), sqlQuote(newCode), sqlQuote(oldCode));
}
} // namespace

QList<CascadeDatabase> cascadeDatabases(const QString &gax, const QString &gk, const QString &bl,
                                        const QString &oldCode, const QString &newCode)
{
    QList<CascadeDatabase> out;
    CascadeDatabase s{QStringLiteral("prodaja in zaloge"), gax, {}};
    for (const char *t : {"gladok", "nargladok", "narpromet", "promet", "racuni"})
        s.statements << statement(t, "nalog", newCode, oldCode);
    s.statements << statement("racpost", "strm", newCode, oldCode);
    CascadeDatabase l{QStringLiteral("glavna knjiga"), gk, {}};
    for (const char *t : {"Irac", "prac", "PROMET", "PROMETS"})
        l.statements << statement(t, "strm", newCode, oldCode);
    CascadeDatabase b{QStringLiteral("BL"), bl, {statement("BPROMET", "strm", newCode, oldCode)}};
    out << s << l << b;
    return out;
}

CascadeResult runCascade(const QList<CascadeDatabase> &databases)
{
    CascadeResult r;
    for (const auto &d : databases) {
        if (!(d.connStr > QStringLiteral(" ")))
            continue;
        auto cn = db::Connection::create();
        bool inTransaction = false;
        try {
            cn->Open(d.connStr, QString(), QString());
            cn->BeginTrans();
            inTransaction = true;
            for (const QString &sql : d.statements)
                cn->Execute(sql);
            cn->CommitTrans();
            inTransaction = false;
            cn->Close();
            r.changed << d.name;
        } catch (const vb::Error &e) {
            if (inTransaction) {
                try {
                    cn->RollbackTrans();
                } catch (const vb::Error &) {
                }
            }
            try {
                cn->Close();
            } catch (const vb::Error &) {
            }
            r.failed = d.name;
            r.error = e.description();
            break;
        }
    }
    return r;
}

} // namespace codelists
