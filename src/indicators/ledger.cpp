#include "indicators/ledger.h"

#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <algorithm>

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

void LedgerQueries::requireSummable()
{
    const auto &c = core::connections();
    core::requireLedgerSums(c.cnGKShape);
    if (c.cnGKArh != c.cnGKShape)
        core::requireLedgerSums(c.cnGKArh);
}

bool periodSpansArchive(vb::Date fromDate, vb::Date toDate)
{
    const auto &c = core::connections();
    const long year = core::settings().workingYear;
    return c.cnGKArh && c.cnGKArh != c.cnGKShape && vb::Year(fromDate) < year && vb::Year(toDate) >= year;
}

vb::Date archiveYearEnd()
{
    return vb::DateSerial(int(core::settings().workingYear) - 1, 12, 31);
}

std::vector<std::shared_ptr<db::Recordset>> LedgerQueries::openPeriod(const QString &sql, vb::Date fromDate,
                                                                      vb::Date toDate)
{
    std::vector<std::shared_ptr<db::Recordset>> out;
    if (periodSpansArchive(fromDate, toDate))
        out.push_back(open(sql, archiveYearEnd()));
    out.push_back(open(sql, toDate));
    return out;
}

vb::Currency LedgerQueries::periodSum(const QString &sql, vb::Date fromDate, vb::Date toDate)
{
    vb::Currency v{};
    if (periodSpansArchive(fromDate, toDate))
        v = sum(sql, archiveYearEnd());
    return v + sum(sql, toDate);
}

LedgerQueries &programLedger()
{
    static LedgerQueries q;
    return q;
}

} // namespace indicators
