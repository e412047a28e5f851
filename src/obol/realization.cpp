#include "obol/realization.h"

#include "obol/kreirajtab.h"
#include "obol/obolsql.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/userlevel.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "report/frmotisk.h"
#include "platform/vb/typeddate.h"
#include "report/handover.h"

#include <QStringList>

namespace obol {

QString monthOf(const QString &dateText)
{
    const vb::TypedDate d = vb::readTypedDate(dateText);
    return d.ok() ? vb::Format(vb::Variant(d.date), QStringLiteral("yyyymm")) : dateText;
}

std::vector<vb::Variant> realizationParams(const QString &table, vb::Date from, vb::Date to, const QString &od,
                                           const QString &dd)
{
    std::vector<vb::Variant> p(8, vb::Variant(QString()));
    p[0] = QStringLiteral(" Obdobje od ") + vb::Format(vb::Variant(from), QStringLiteral("dd.mm.yyyy")) +
           QStringLiteral(" do ") + vb::Format(vb::Variant(to), QStringLiteral("dd.mm.yyyy"));
    p[1] = QStringLiteral("& ") + table;
    p[2] = od;
    p[3] = dd;
    p[4] = monthOf(od);
    p[5] = monthOf(dd);
    // The kinds table of the OBOL variant: realization is the revenue from outside, so the
    // definitions leave out the kinds of the overhead allocation (TIP "R", "S", "K") and the
    // internal revenue (named "INTER...").
    const QString kinds = core::settings().obolVspTable;
    p[6] = QStringLiteral("& ") + (kinds.isEmpty() ? QStringLiteral("OBOLVSP") : kinds);
    p[7] = QStringLiteral("& ") + core::costCentreRestriction(QStringLiteral("STRM"));
    return p;
}

void requireStatementSums(const QString &table)
{
    QStringList keys{QStringLiteral("SKONTO"), QStringLiteral("STRM")};
    if (table.compare(kKumulativni, Qt::CaseInsensitive) == 0)
        keys.prepend(QStringLiteral("MESEC"));
    core::requireStoredSums(core::connections().cnZev, table, QStringLiteral("ZNESEK"), keys, QStringLiteral("Znesek"));
}

bool printRealization(const QString &report, const QString &table, std::vector<vb::Variant> params)
{
    if (!core::MainTableExists(table)) {
        ui::prompter().msgBox(QStringLiteral("Tabela:") + table + QStringLiteral(" še ni kreirana"), ui::vbOKOnly);
        return false;
    }
    // A period table built before the ledger of its days changed is built anew or refused first.
    if (table.compare(kKumulativni, Qt::CaseInsensitive) != 0 && !periodTableReadable(table))
        return false;
    // The realization sums the statement's amounts by cost centre and kind: a statement another
    // program wrote whose amounts cannot all be added is refused by its column and rows.
    requireStatementSums(table);
    // The header of a user limited to some cost centres says whose cost centres it holds.
    core::addUserCentresToHeader(params);
    report::ReportRequest r;
    r.ImeIzpisa = report;
    r.reportParams = std::move(params);
    r.Vsaknasvojostran = false;
    r.hideFax = true;
    return report::frmOTISK::handOver(r);
}

} // namespace obol
