/*
 * Runs the query texts on the working year's ledger or on the archive and hands back recordsets or
 * the total in vsota. The choice of file hangs on a date passed beside the text, never on the
 * dates written inside it, so the two must agree. A period reaching into both files is read by
 * running the same text on each, the archive first. The connections are the program's shared ones,
 * looked up at every call.
 */
#include "indicators/ledger.h"

#include "core/globals.h"
#include "core/period.h"
#include "core/ledgersums.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <algorithm>

namespace indicators {

namespace {
const QString kLedgerSource = QStringLiteral("Kazalniki");

// The files of a period, refused naming the months no file holds.
core::LedgerRead filesOf(vb::Date fromDate, vb::Date toDate)
{
    return core::RequireLedgerPeriod(fromDate, toDate, kLedgerSource,
                                     QStringLiteral("Glavne knjige ni mogoče brati za obdobje ")
                                         + core::PeriodText(fromDate, toDate) + QLatin1Char('.'));
}
} // namespace

// The caller closes the recordset it gets. A period no file holds is refused before the connection
// is looked at.
std::shared_ptr<db::Recordset> LedgerQueries::open(const QString &sql, vb::Date toDate)
{
    auto &c = core::connections();
    // A query up to a date reads that date's file alone.
    const bool archive = filesOf(toDate, toDate).archive;
    auto cn = archive ? c.cnGKArh : c.cnGKShape;
    const bool server = archive ? c.sqlGKArh : c.sqlGK;
    if (!cn)
        throw vb::Error(3704, kLedgerSource, QStringLiteral("Povezava z glavno knjigo ni odprta."));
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
    // A query without rows gives 0.
    if (!rs->EOF())
        v = core::NzCurrency(rs->Fields(QStringLiteral("vsota")));
    rs->Close();
    return v;
}

void LedgerQueries::requireSummable()
{
    const auto &c = core::connections();
    core::requireLedgerSums(c.cnGKShape);
    // When both names stand for one connection, it is checked once.
    if (c.cnGKArh != c.cnGKShape)
        core::requireLedgerSums(c.cnGKArh);
}

bool periodSpansArchive(vb::Date fromDate, vb::Date toDate)
{
    const core::LedgerRead read = filesOf(fromDate, toDate);
    return read.archive && read.ledger;
}

// With working year 2012 this is 31.12.2011, a date that makes open choose the archive.
vb::Date archiveYearEnd()
{
    return vb::DateSerial(int(core::settings().workingYear) - 1, 12, 31);
}

// The order is relied on: the graph starts its running balance again at the second recordset.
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
    // The archive date only picks the file; the text's own conditions bound both sums.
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
