#include "partners/maintenance.h"

#include "codelists/codeuse.h"
#include "core/lockretry.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QMap>

#include <algorithm>

namespace partners {

namespace {
void addColumn(db::Connection &cn, const QString &query, QSet<QString> &codes)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(query, cn.shared_from_this(), db::adOpenForwardOnly, db::adLockReadOnly, db::adCmdText);
    // Room for every code read, made once (a reserve always rebuilds the table, so only when short).
    const qsizetype room = codes.size() + r->RecordCount();
    if (codes.capacity() < room)
        codes.reserve(room);
    const db::Field code = r->Fields(0);
    while (!r->EOF()) {
        const vb::Variant v = code.Value();
        if (!v.isNull())
            codes.insert(codeKey(v.toString()));
        r->MoveNext();
    }
    r->Close();
}
} // namespace

QString codeKey(const QString &code)
{
    // Codes are found as the database finds them, without regard to the case of any letter
    // (č as Č, not only a as A). Most codes are digits or capitals: those are returned as they
    // are, without a copy.
    const auto folds = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c.unicode() > 0x7f && c.toUpper() != c);
    };
    if (std::none_of(code.cbegin(), code.cend(), folds))
        return code;
    QString k = code;
    for (QChar &c : k)
        c = c.toUpper();
    return k;
}

void addLedgerCodes(db::Connection &gk, QSet<QString> &codes)
{
    addColumn(gk, QStringLiteral("SELECT DISTINCT idepa FROM promet"), codes);
}

void addSalesCodes(db::Connection &gax, QSet<QString> &codes)
{
    addColumn(gax, QStringLiteral("SELECT DISTINCT idepa FROM gladok"), codes);
    addColumn(gax, QStringLiteral("SELECT DISTINCT prevoznik FROM gladok"), codes);
    addColumn(gax, QStringLiteral("SELECT DISTINCT kupec FROM racuni"), codes);
    addColumn(gax, QStringLiteral("SELECT DISTINCT referent FROM racuni"), codes);
}

QSet<QString> activeCodes()
{
    QSet<QString> codes;
    for (const QString &code : codelists::codesInUse(QStringLiteral("PARTNER"), true))
        codes.insert(codeKey(code));
    return codes;
}

int deleteInactive(db::Recordset &rs, const QSet<QString> &active, const QString &title, InactiveWalk *walk)
{
    int deleted = 0;
    if (rs.EOF() && rs.BOF())
        return 0;
    rs.MoveFirst();
    const db::Field idepa = rs.Fields(QStringLiteral("Idepa"));
    // The deletes share one transaction, begun at the first of them: one write of the file
    // instead of one per partner. A failed delete keeps the ones before it, as separate writes
    // did. A connection that already holds a transaction (or has none to give) writes as it is.
    const std::shared_ptr<db::Connection> cn = rs.ActiveConnection();
    bool none = false, begun = false;
    auto begin = [&] {
        if (begun || none || !cn)
            return;
        try {
            cn->BeginTrans();
            begun = true;
        } catch (const vb::Error &e) {
            if (e.number() != db::adoerr::NotSupported)
                throw;
            none = true;
        }
    };
    auto commit = [&] {
        if (!begun)
            return;
        begun = false;
        // A commit the file refuses leaves nothing half done: the deletes are rolled back, so
        // that the connection's later writes are not held in a transaction nobody ends.
        try {
            cn->CommitTrans();
        } catch (...) {
            try {
                cn->RollbackTrans();
            } catch (...) {
            }
            throw;
        }
    };
    try {
        while (!rs.EOF()) {
            const QString code = core::NzString(idepa.Value());
            if (!code.isEmpty() && !active.contains(codeKey(code))) {
                // Another user's write may hold the database longer than the lock wait (the
                // transaction's beginning already waits for it): the user may try again, or
                // cancel, which ends the walk here.
                if (!core::deleteWhileLocked(
                        [&] {
                            begin();
                            rs.Delete();
                        },
                        title)) {
                    if (walk)
                        walk->cancelled = true;
                    break;
                }
                ++deleted;
            } else if (!code.isEmpty() && walk) {
                walk->kept << code;
            }
            rs.MoveNext();
        }
    } catch (...) {
        try {
            commit();
        } catch (const vb::Error &) {
            // The first error is the one reported.
        }
        throw;
    }
    commit();
    return deleted;
}

QString inactiveWalkText(int deleted, const InactiveWalk &walk)
{
    QString text = QStringLiteral("Brisanje neaktivnih partnerjev: %1 izbrisanih").arg(deleted);
    if (walk.cancelled)
        text = QStringLiteral("Brisanje neaktivnih partnerjev je bilo prekinjeno: %1 izbrisanih").arg(deleted);
    QHash<QString, QList<codelists::CodeUse>> uses;
    try {
        uses = codelists::usesOfCodes(QStringLiteral("PARTNER"), QSet<QString>(walk.kept.cbegin(), walk.kept.cend()), true);
    } catch (const vb::Error &e) {
        return text + QStringLiteral(", %1 obdržanih; zakaj so obdržani, ni mogoče prebrati: %2")
                          .arg(walk.kept.size())
                          .arg(e.description());
    }
    // The activity the question names: the ledger's postings, the sales centre's documents and
    // invoices (of this firm or another sharing the partners).
    const auto activity = [](const codelists::CodeUse &u) {
        const bool ledger = (u.database == QLatin1String("glavna knjiga") || u.database.startsWith(QLatin1String("glavna knjiga ")))
            && u.table.compare(QLatin1String("PROMET"), Qt::CaseInsensitive) == 0;
        const bool sales = (u.database == QLatin1String("prodaja in zaloge") || u.database.startsWith(QLatin1String("prodaja in zaloge ")))
            && (u.table.compare(QLatin1String("gladok"), Qt::CaseInsensitive) == 0
                || u.table.compare(QLatin1String("racuni"), Qt::CaseInsensitive) == 0);
        return ledger || sales;
    };
    QMap<QString, int> reasons; // the kind of row -> the partners it keeps
    int keptWithoutActivity = 0;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        if (std::any_of(it->cbegin(), it->cend(), activity))
            continue;
        ++keptWithoutActivity;
        for (const codelists::CodeUse &u : *it)
            ++reasons[u.settings ? QStringLiteral("%1: [%2] %3").arg(u.database, u.table, u.column)
                      : u.dependent ? QStringLiteral("%1: %2.%3, partnerjeve lastne vrstice").arg(u.database, u.table, u.column)
                                    : QStringLiteral("%1: %2.%3").arg(u.database, u.table, u.column)];
    }
    text += QStringLiteral(", %1 obdržanih").arg(keptWithoutActivity);
    if (keptWithoutActivity == 0)
        return text + QLatin1Char('.');
    text += QStringLiteral(", ker jih navajajo druge vrstice, čeprav nimajo prometa v GK ali Prodajnem centru:");
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        text += QStringLiteral("\r\n%1 (partnerjev: %2)").arg(it.key()).arg(it.value());
    return text;
}

QString taxConversionStatement(bool sqlServer)
{
    if (sqlServer)
        return QStringLiteral("update partner set davst= 'SI' + davst where len(davst + '.')=9 ");
    return QStringLiteral("update partner set davst= 'SI' & davst where len(davst)=8 ");
}

} // namespace partners
