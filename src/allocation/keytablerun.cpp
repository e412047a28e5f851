#include "allocation/keytablerun.h"

#include "allocation/keytable.h"
#include "allocation/runsupport.h"
#include "allocation/utilitysupport.h"
#include "allocation/writers.h"
#include "core/globals.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/format.h"

#include <QHash>

namespace allocation {

namespace {

QString q(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

void run(Host &host)
{
    const Period p = readPeriod(host);
    const bool cumulative = host.window() == Window::Cumulative;
    if (!monthsAllowed(host, p))
        return;
    // The period window drops its table afterwards: refuse before anything changes when it
    // could not be built again.
    if (!periodMayBeRebuilt(host, p))
        return;
    const std::optional<Kinds> kinds = readKinds(KindStage::Rezija);
    if (!kinds)
        return;

    const QString table = cumulative ? QStringLiteral("OBOL_KUMULATIVNI") : p.periodTable();
    // The deletes and the rows are one transaction; a refused question rolls the deletes back.
    RunTransaction tx;
    const Allocation allocation = periodOf(p, {QStringLiteral("R")}, {QStringLiteral("R")});
    replaceAndBuild(host, allocation, p.od, p.dd);
    if (cumulative && core::connections().sqlZev) {
        core::connections().cnZev->Execute(QStringLiteral("delete  from OBOL_KUMULATIVNI where mesec='") + q(p.mesec()) +
                                           QStringLiteral("' and  tip='R' "));
    } else {
        zevExecute(cumulative ? deleteMonthKindSql(p.mesec(), QStringLiteral("R"))
                              : deletePeriodKindSql(table, QStringLiteral("R")));
    }

    core::HourglassOn();
    auto out = openObolAppend();
    KeyTableInput in;
    {
        const QString sums = cumulative
                                 ? QStringLiteral("Select strm, sum(iif(spo='P',znesek,0)) as prihodki, "
                                                  "sum(iif(spo='S',znesek,0)) as stroski from OBOL_KUMULATIVNI where  "
                                                  "mesec='") + q(p.mesec()) + QStringLiteral("'    group by strm ")
                                 : QStringLiteral("Select strm, sum(iif(spo='P',znesek,0)) as prihodki, "
                                                  "sum(iif(spo='S',znesek,0)) as stroski from ") +
                                       table + QStringLiteral("  group by strm ");
        for (auto rs = zevQuery(sums); !rs->EOF(); rs->MoveNext())
            in.sums.push_back({core::NzString(rs->Fields(QStringLiteral("strm")).Value()),
                               core::NzCurrency(rs->Fields(QStringLiteral("prihodki")).Value()),
                               core::NzCurrency(rs->Fields(QStringLiteral("stroski")).Value())});
    }
    in.nalogi = readCentres();
    in.centre = centreLookup(in.nalogi);
    const KeyIndex keys = readKeyTable();
    in.keysOf = [&keys](const QString &code) { return keys.rowsOf(code); };
    // Rows of origin "X" (charged already, as migrated data may hold them) in the days the run
    // recomputes, in either window: what they charged is not charged again, and it counts as
    // distributed in the totals.
    const QString xFrom = vb::Format(vb::Variant(allocation.from), QStringLiteral("dd.mm.yyyy"));
    const QString xTo = vb::Format(vb::Variant(allocation.to), QStringLiteral("dd.mm.yyyy"));
    vb::Currency xTaken;
    bool countX = false;
    in.xSum = [&](const QString &opis) {
        const std::optional<vb::Currency> x =
            zevSum(QStringLiteral("Select sum(znesek) as stroski from obol  where izvor='X' and datum>=datevalue('") +
                       q(xFrom) + QStringLiteral("') and datum <= datevalue('") + q(xTo) +
                       QStringLiteral("') and opis='") + q(opis) + QStringLiteral("'"),
                   QStringLiteral("stroski"));
        if (x && countX)
            xTaken += *x;
        return x;
    };

    // Keys that would create money or leave it unallocated are asked about before anything is
    // written, with no lock held; going on is the user's choice, No the default.
    askAboutKeys(checkKeys(in));
    countX = true;
    const std::vector<PlannedRow> plan = planKeyTable(in);
    countX = false;
    const vb::Date datum = p.dd;
    for (const PlannedRow &r : plan) {
        if (r.kind == PlannedRow::Revenue)
            writeRow(*out, datum,
                     {r.strm, kinds->prihodek, r.znesek, QStringLiteral("REŽIJSKI PRIHODKI"), QStringLiteral("R"), {}, {}});
        else
            pisistrosek(*out, host, r.strm, kinds->odhodek, r.znesek, r.rstrm);
    }
    out->Close();
    const QStringList notices = rebuildStatement(host, p.od, p.dd);
    tx.commit();
    showStatement(host, notices);
    const PlanTotals totals = planTotals(plan);
    ui::prompter().msgBox(totalsText(totals.closed, totals.distributed + xTaken), ui::vbInformation,
                          QStringLiteral("Delitev"));
}

} // namespace

void KVTDELITEV(Host &host)
{
    guarded(host, [&] { run(host); });
}

} // namespace allocation
