/*
 * Loads the cost centres with their ledger sums and narrows the list to the critical ones. The
 * shaped query supplies stroski and prihodki as computed columns, which the marking pass reads
 * beside the planned amounts stored on the same row. The ledger is checked before the query runs,
 * since the sums are formed while it opens.
 */
#include "planning/overview.h"

#include "core/ledgersums.h"
#include "core/ledgerstatus.h"
#include "core/userlevel.h"

#include "planning/gauges.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"

namespace planning {

// RELATE hangs the postings whose strm equals nalog under each cost centre as the chapter rsp, and
// the two sums run over that chapter. They split by side, not by account class: a debit on a 7
// account also adds to stroski.
QString overviewSql()
{
    // The cost centres the user may see.
    return QStringLiteral("SHAPE { select * from nalogi ")
         + (core::costCentresRestricted() ? QStringLiteral("where true") + core::nalogiCondition() : QString())
         + QStringLiteral("}")
         + QStringLiteral("APPEND ( {select konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, ")
         + QStringLiteral(" strm ") + QStringLiteral(" from promet where  ")
         + QStringLiteral("  not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' ") + core::countedPostings()
         + QStringLiteral(" and (konto like '4%' or konto like '7%') ") + QStringLiteral(" and not konto like '49%' ")
         + QStringLiteral(" and not konto like '700%' and not konto like '720%' and not konto like '730%' ")
         + QStringLiteral("  } RELATE NALOG TO STRM ) as rsp, ")
         + QStringLiteral(" sum(RSP.sitdebet) as stroski,sum(RSP.sitkredit) as prihodki ");
}

std::shared_ptr<db::Recordset> openOverview(const std::shared_ptr<db::Connection> &cnGKShape)
{
    // The projects' costs and revenues are sums of the ledger: amounts another program wrote that
    // cannot all be added are refused by their column and postings.
    core::requireLedgerSums(cnGKShape);
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(overviewSql(), cnGKShape, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

bool markCriticalProjects(db::Recordset &rs)
{
    if (rs.EOF() && rs.BOF())
        return false;
    rs.MoveFirst();
    while (!rs.EOF()) {
        const bool critical = isCritical(rs.Fields(QStringLiteral("pstroski")).Value(),
                                         rs.Fields(QStringLiteral("pprihodki")).Value(),
                                         rs.Fields(QStringLiteral("stroski")).Value(),
                                         rs.Fields(QStringLiteral("prihodki")).Value());
        rs.Fields(QStringLiteral("izbran")).setValue(vb::Variant(critical ? QStringLiteral("+") : QStringLiteral("-")));
        rs.Update();
        rs.MoveNext();
    }
    // The filter is set only after the walk, because it tests the very column the walk writes. It
    // replaces whatever filter was set before, and with no critical project the view ends up empty
    // although the result is true.
    rs.setFilter(QStringLiteral("IZBRAN = '+' "));
    return true;
}

} // namespace planning
