#include "indicators/ledger.h"

#include "core/globals.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

namespace indicators {

std::shared_ptr<db::Recordset> LedgerQueries::open(const QString &sql, vb::Date toDate)
{
    auto &c = core::connections();
    const bool archive = vb::Year(toDate) < core::settings().workingYear;
    auto cn = archive && c.cnGKArh ? c.cnGKArh : c.cnGKShape;
    const bool server = archive && c.cnGKArh ? c.sqlGKArh : c.sqlGK;
    if (!cn)
        throw vb::Error(3704, QStringLiteral("Kazalniki"), QStringLiteral("Povezava z glavno knjigo ni odprta."));
    QString text = sql;
    if (server)
        core::TranslateSqlForServer(text);
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(text, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

vb::Currency LedgerQueries::sum(const QString &sql, vb::Date toDate)
{
    auto rs = open(sql, toDate);
    vb::Currency v{};
    if (!rs->EOF())
        v = core::NzCurrency(rs->Fields(QStringLiteral("vsota")));
    rs->Close();
    return v;
}

LedgerQueries &programLedger()
{
    static LedgerQueries q;
    return q;
}

} // namespace indicators
