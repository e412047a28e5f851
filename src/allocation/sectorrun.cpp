#include "allocation/sectorrun.h"

#include "allocation/keytable.h"
#include "allocation/runsupport.h"
#include "allocation/writers.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/format.h"

#include <cmath>
#include <vector>

namespace allocation {

namespace {

// "Faktor 3" marks the overhead centres of a sector (above 0); a centre with any other value but
// 0 bears nothing. It is judged to four decimals, as an amount is; a value past the range of
// money by its sign (a factor is no amount: 1E308 marks a centre as 1 does). Not a number: empty.
int faktor3Mark(db::Recordset &nalogi)
{
    const vb::Variant v = nalogi.Fields(QStringLiteral("faktor3")).Value();
    if (v.isNull())
        return 0;
    double d = 0;
    try {
        d = std::nearbyint(v.toDouble() * 10000.0);
    } catch (const vb::Error &) {
        return 0;
    }
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

vb::Currency sumOf(const QString &sql, const QString &field)
{
    auto rs = openSums(sql);
    const vb::Currency v = rs->EOF() ? vb::Currency{} : core::NzCurrency(rs->Fields(field));
    rs->Close();
    return v;
}

// One half of a bearing centre's share: its part of the base times half the deficit. A base
// of nothing (every wage or revenue of the sector lay with its overhead centres) gives 0.00.
double half(vb::Currency part, vb::Currency base, vb::Currency deficit)
{
    if (base == vb::Currency{})
        return 0;
    return part.toDouble() / base.toDouble() * (deficit.toDouble() * 0.5);
}

QString amountText(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("###,###,##0.00")); }

// The rows of one sector: closing rows first, then the shares of the bearing centres.
struct SectorPlan {
    int digit = 0;
    std::vector<ObolRow> closing, shares;
    vb::Currency closed, distributed;
    bool bearers = false;          // a bearing centre was found
    vb::Currency wagesBase, revenueBase;
    QStringList unborne;           // centres left in the bases that bear no share
    ShareSource largest;           // the largest share, which names totals money cannot hold
};

void run(Host &host)
{
    const bool cumulative = host.window() == Window::Cumulative;
    // 1. A period of several months is asked about in the period window; the cumulative window
    // recomputes one month's statement, so it refuses several, as its other runs do.
    const Period p = readPeriod(host);
    if (!monthsAllowed(host, p))
        return;
    // 2. The kinds.
    const auto kinds = readKinds(KindStage::Sektor);
    if (!kinds)
        return;
    if (!periodMayBeRebuilt(host, p))
        return;
    // 3. - 4. The earlier sector allocation goes; from here to the last row everything is one
    // transaction.
    core::HourglassOn();
    RunTransaction tx;
    const QString mesec = obol::quoted(p.mesec());
    const QString table = p.periodTable();
    // The sector's allocation is reckoned beside the default run's overhead (origin R).
    Allocation a = periodOf(p, {QStringLiteral("S")}, {QStringLiteral("S")});
    a.layersOn = {QStringLiteral("R")};
    a.writes = RowsOf::SectorRun;
    replaceAndBuild(host, a, p.od, p.dd);
    execZev(cumulative ? deleteMonthKindSql(p.mesec(), QStringLiteral("S"))
                       : deletePeriodKindSql(table, QStringLiteral("S")));
    const vb::Date datum = endDate(host);
    // 5. Sector by sector. The digit goes in as a number (" 3"): Jet compares the code's first
    // character with it.
    std::vector<SectorPlan> plans;
    for (int d = 2; d <= 6; ++d) {
        const QString digit = QLatin1Char(' ') + QString::number(d);
        const QString from = cumulative ? QStringLiteral("OBOL_KUMULATIVNI where mesec='") + mesec + QStringLiteral("' and ")
                                        : table + QStringLiteral(" where ");
        const vb::Currency W =
            sumOf(QStringLiteral("Select sum(znesek) as znesekPLAC FROM ") + from +
                      QStringLiteral("tip='P' AND left(STRM,1)= ") + digit,
                  QStringLiteral("znesekPLAC"));
        const vb::Currency V =
            sumOf(QStringLiteral("Select sum(znesek) as znesekprihodkov FROM ") + from +
                      QStringLiteral("spo='P' AND left(STRM,1)= ") + digit,
                  QStringLiteral("znesekprihodkov"));
        if (!(W > vb::Currency{} && V > vb::Currency{}))
            continue;
        const QString head = QStringLiteral("Select strm, sum(iif(tip='P',znesek,0)) as place,sum(iif(spo='P',znesek,0)) "
                                            "as prihodki, sum(iif(spo='S',znesek,0)) as stroski from ");
        auto centres = openSums(
            cumulative ? head + QStringLiteral("OBOL_KUMULATIVNI  where mesec='") + mesec +
                             QStringLiteral("' and  left(strm,1)=") + digit + QStringLiteral(" group by strm ")
                       : head + table + QStringLiteral("  where  left(strm,1)=") + digit + QStringLiteral(" group by strm "));
        auto nalogi = openNalogi();
        SectorPlan plan;
        plan.digit = d;
        vb::Currency D;
        vb::Currency Wb = W, Vb = V;
        QStringList closedCodes;
        // The overhead centres in deficit.
        while (!centres->EOF()) {
            const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
            const vb::Currency place = core::NzCurrency(centres->Fields(QStringLiteral("place")));
            const vb::Currency prihodki = core::NzCurrency(centres->Fields(QStringLiteral("prihodki")));
            const vb::Currency stroski = core::NzCurrency(centres->Fields(QStringLiteral("stroski")));
            centres->MoveNext();
            if (core::SeekEqual(*nalogi, core::SeekKey(strm)) &&
                faktor3Mark(*nalogi) > 0 && stroski > prihodki) {
                D += stroski - prihodki;
                Wb -= place;
                Vb -= prihodki;
                closedCodes << strm.trimmed();
                plan.closing.push_back({strm.trimmed(), kinds->prihodek, stroski - prihodki,
                                        kSectorClosingOpis, QStringLiteral("S"), {}, {}});
            }
        }
        // The bearing centres, each share rounded to the cent; what the rounding leaves over
        // goes to the largest.
        double unrounded = 0;
        std::vector<ShareSource> sources;
        if (!centres->BOF() || !centres->EOF())
            centres->MoveFirst();
        while (!centres->EOF()) {
            const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
            const vb::Currency place = core::NzCurrency(centres->Fields(QStringLiteral("place")));
            const vb::Currency prihodki = core::NzCurrency(centres->Fields(QStringLiteral("prihodki")));
            centres->MoveNext();
            // A centre missing from the code list, or marked but not closed, keeps its wages and
            // revenues in the bases and bears nothing.
            const bool unborne = place != vb::Currency{} || prihodki != vb::Currency{};
            if (!core::SeekEqual(*nalogi, core::SeekKey(strm))) {
                core::HourglassOff();
                runNotice(undefinedCentreText(strm), ui::vbCritical, QStringLiteral("Opozorilo"));
                if (unborne)
                    plan.unborne << strm.trimmed();
                continue;
            }
            if (faktor3Mark(*nalogi) != 0) {
                if (unborne && !closedCodes.contains(strm.trimmed()))
                    plan.unborne << strm.trimmed();
                continue;
            }
            plan.bearers = true;
            const double share = half(place, Wb, D) + half(prihodki, Vb, D);
            // A part of a base whose amounts have opposite signs may be many times the deficit:
            // the share is named by its larger part.
            const bool byWages = Vb == vb::Currency{} ||
                                 (Wb != vb::Currency{} && std::abs(place.toDouble() / Wb.toDouble()) >=
                                                              std::abs(prihodki.toDouble() / Vb.toDouble()));
            sources.push_back({strm, byWages ? baseCause(QStringLiteral("plače"), place, QStringLiteral("plač sektorja"), Wb)
                                             : baseCause(QStringLiteral("prihodki"), prihodki,
                                                         QStringLiteral("prihodkov sektorja"), Vb)});
            unrounded += share;
            plan.shares.push_back({strm.trimmed(), kinds->odhodek, shareCents(share, sources.back()),
                                   kSectorShareOpis, QStringLiteral("S"), {}, {}});
        }
        std::vector<vb::Currency *> amounts;
        size_t largest = 0;
        for (size_t i = 0; i < plan.shares.size(); ++i) {
            amounts.push_back(&plan.shares[i].znesek);
            if (std::abs(plan.shares[i].znesek.raw) > std::abs(plan.shares[largest].znesek.raw))
                largest = i;
        }
        // Bearers that hold the whole of both bases take the whole deficit, to the part of a cent
        // the statement's amounts may carry; otherwise what their shares reach. Shares that are
        // each held may still not be added together: named by the largest.
        const bool whole = plan.bearers && plan.unborne.isEmpty() && Wb != vb::Currency{} && Vb != vb::Currency{};
        if (!sources.empty())
            plan.largest = sources[largest];
        reckonShare(plan.largest, [&] {
            settleRounding(amounts, whole ? D : roundCents(unrounded));
            for (const ObolRow &r : plan.shares)
                plan.distributed += r.znesek;
        });
        plan.closed = D;
        plan.wagesBase = Wb;
        plan.revenueBase = Vb;
        plans.push_back(std::move(plan));
    }
    // A sector whose bearing centres would not take what its overhead centres close is shown
    // before anything is written; going on is the user's choice, No the default.
    QString problems;
    for (const SectorPlan &s : plans) {
        if (s.closed == s.distributed)
            continue;
        QString reason;
        if (!s.bearers)
            reason = QStringLiteral("nima nosilnega stroškovnega mesta");
        else if (s.wagesBase == vb::Currency{} || s.revenueBase == vb::Currency{})
            reason = QStringLiteral("nosilna mesta nimajo plač ali prihodkov");
        else
            reason = QStringLiteral("v osnovi ostanejo mesta, ki ne nosijo deleža (") +
                     s.unborne.join(QStringLiteral(", ")) + QLatin1Char(')');
        const vb::Currency diff = reckonShare(s.largest, [&] { return s.distributed - s.closed; });
        problems += QStringLiteral("Sektor ") + QString::number(s.digit) + QStringLiteral(": ") + reason +
                    QStringLiteral("; ") +
                    (diff > vb::Currency{} ? QStringLiteral("nastalo bi ") + amountText(diff)
                                           : QStringLiteral("nerazdeljeno bi ostalo ") + amountText(-diff)) +
                    QStringLiteral("\r\n");
    }
    if (!problems.isEmpty()) {
        askBeforeWriting(QStringLiteral("Delitev sektorjev se ne izide:\r\n") + problems +
                         QStringLiteral("Želiš kljub temu nadaljevati?"));
    }
    vb::Currency closed, distributed;
    if (!plans.empty()) {
        auto out = openObolAppend();
        for (const SectorPlan &s : plans) {
            for (const ObolRow &r : s.closing)
                writeRow(*out, datum, r);
            for (const ObolRow &r : s.shares)
                writeRow(*out, datum, r);
            closed += s.closed;
            reckonShare(s.largest, [&] { distributed += s.distributed; });
        }
        out->Close();
    }
    // 6. - 7.
    const QStringList notices = rebuildStatement(host, p.od, p.dd);
    tx.commit();
    showStatement(host, notices);
    ui::prompter().msgBox(totalsText(closed, distributed), ui::vbInformation, QStringLiteral("Delitev"));
}

} // namespace

void VGPsektorDELITEV(Host &host)
{
    guarded(host, [&] { run(host); });
}

} // namespace allocation
