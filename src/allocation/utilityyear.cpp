#include "allocation/keytable.h"
#include "allocation/runsupport.h"
#include "allocation/utilityruns.h"
#include "allocation/utilitysupport.h"
#include "allocation/writers.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"

namespace allocation {

namespace {

const QString kS = QStringLiteral("S");

// The stages K, S and R, each re-applied to the statement inside the run's transaction; false
// when a stage's kinds are missing or the internal stage has no basis (the run is refused).
bool stages(Host &host, const Period &p, const yearly::Months &m, bool oneMonth, const QString &startMonth,
            const QString &endMonth, QStringList &notices, bool &built)
{
    // The allocation of the days whose statement the run recomputes, corrections included, goes;
    // the month (the end month of the year to date, from its first day) is built without it
    // before the run reckons; then the statement rows of the stages are cleared.
    const QStringList origins{kS, QStringLiteral("P")};
    const QStringList clears{kS, QStringLiteral("K"), QStringLiteral("R")};
    Allocation a = oneMonth ? periodOf(p, origins, clears) : yearToDateOf(p, origins, clears);
    a.writes = RowsOf::Komunala;
    notices << replaceAndBuild(host, a, oneMonth ? p.od : vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1), p.dd);
    built = true;
    for (const QString &sql : yearly::clearStatements(m))
        zevExecute(sql);
    auto out = openObolAppend();
    const vb::Date datum = p.dd;
    // The rows written so far reach the statement before the next stage reads it; the
    // connection is new afterwards, so the row set is opened again.
    auto reapply = [&] {
        out->Close();
        built = true;
        if (oneMonth)
            notices << host.rebuildStatement(p.od, p.dd);
        else
            host.Kreiraj_obolDirektne(QStringLiteral("OBOL_KUMULATIVNI"),
                                      vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1), p.dd, startMonth, endMonth);
        out = openObolAppend();
    };

    // Key stage.
    const std::optional<Kinds> kK = readKinds(KindStage::Kljuc);
    if (!kK)
        return false;
    const KeyIndex keys = readKeyTable();
    const std::vector<CentreNet> groups = centreSums(yearly::keyGroups(m), QStringLiteral("strm6"));
    spreadGroupsByKeys(*out, host, datum, groups, keys, *kK);
    reapply();

    // Sector stage.
    const std::optional<Kinds> kSec = readKinds(KindStage::Sektor);
    if (!kSec)
        return false;
    core::HourglassOn();
    for (const QString &ss : yearSectors()) {
        for (const CentreNet &h : centreSums(yearly::sectorHeads(m, ss), QStringLiteral("mstrm"))) {
            if (!(h.stroski - h.prihodki > vb::Currency{}))
                continue;
            const vb::Currency total = zevSumOr0(yearly::sectorTotal(m, ss), QStringLiteral("stroski"));
            if (total == vb::Currency{})
                continue;
            const vb::Currency amount = h.stroski - h.prihodki;
            writeRow(*out, datum,
                     {h.strm, kSec->prihodek, amount, kKomunalaSectorClosingOpis, kS, QStringLiteral("P"), {}});
            const auto bases = zevBases(yearly::sectorBasis(m, ss), QStringLiteral("strm"), QStringLiteral("prihodki"));
            for (const Share &s : proRataShares(amount, bases, total))
                writeRow(*out, datum, {s.strm, kSec->odhodek, s.znesek, kKomunalaSectorShareOpis, kS,
                                       QStringLiteral("O"), kontoOf(h.strm)});
        }
    }
    reapply();

    // Internal stage.
    const std::optional<Kinds> kR = readKinds(KindStage::InternaRezija);
    if (!kR)
        return false;
    core::HourglassOn();
    // Every internal centre over the productive centres' costs (the year's basis).
    if (!closeInternalCentres(*out, datum, centreSums(yearly::internalCentres(m), QStringLiteral("MSTRM")),
                              zevSumOr0(yearly::internalTotal(m), QStringLiteral("prihodki")),
                              zevBases(yearly::internalBasis(m), QStringLiteral("strm"), QStringLiteral("prihodki")), *kR,
                              UtilityBasis::Cost))
        return false;
    reapply();
    out->Close();
    return true;
}

void runYear(Host &host, bool oneMonth)
{
    const Period p = readPeriod(host);
    if (oneMonth && !p.oneMonth()) {
        refuseSeveralMonths();
        return;
    }
    // The year to date is the end date's: a period reaching into the year before would lose
    // the allocation of its months there.
    if (!oneMonth && !periodWithinOneYear(p))
        return;
    // The one-month form builds the month anew between its stages.
    if (oneMonth && !periodMayBeRebuilt(host, p))
        return;
    QStringList earlierMonths;
    if (!oneMonth) {
        // The end month is built from its first day to the end date: the month the user asked
        // for is refused first, as every run refuses its own days before anything else.
        if (!statementMayBeBuilt(vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1), p.dd))
            return;
        // The months before the end month are reckoned as they are built: each must be.
        requireStatementSumsHeld(host, p);
        // The months before the end month are reckoned as they are built; one without a
        // statement is built first.
        earlierMonths = monthsWithoutStatement(
            vb::DateSerial(vb::Year(p.dd), 1, 1),
            vb::DateAdd(QStringLiteral("d"), -1, vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1)));
        if (!monthsMayBeBuilt(earlierMonths))
            return;
    }
    core::HourglassOn();
    const QString startMonth = obol::monthKey(p.od);
    const QString endMonth = obol::monthKey(p.dd);
    yearly::Months m;
    m.oneMonth = oneMonth;
    m.endMonth = oneMonth ? startMonth : endMonth;
    m.year = m.endMonth.left(4);

    // The deletes, the stages and the statement rows re-applied between them are one
    // transaction: the builds between the stages run inside it.
    RunTransaction tx;
    QStringList notices = buildMonths(host, earlierMonths);
    bool built = !earlierMonths.isEmpty();
    if (!stages(host, p, m, oneMonth, startMonth, endMonth, notices, built)) {
        // A stage's kinds missing or the run refused: everything rolls back; a statement built
        // between the stages was closed, so the window opens it as stored.
        tx.rollback();
        if (built)
            showStatement(host);
        return;
    }
    tx.commit();
    showStatement(host, notices);
}

} // namespace

void utilityYearToDate(Host &host, bool oneMonth)
{
    guarded(host, [&] { runYear(host, oneMonth); });
    core::HourglassOff();
}

} // namespace allocation
