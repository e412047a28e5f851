#include "allocation/keytable.h"
#include "allocation/runsupport.h"
#include "allocation/utilityruns.h"
#include "allocation/utilitysupport.h"
#include "allocation/writers.h"
#include "core/tols.h"
#include "platform/db/recordset.h"

namespace allocation {

namespace {

const QString kS = QStringLiteral("S");

void runMonthly(Host &host, UtilityBasis basis)
{
    const Period p = readPeriod(host);
    if (!p.oneMonth()) {
        refuseSeveralMonths();
        return;
    }
    if (!periodMayBeRebuilt(host, p))
        return;
    core::HourglassOn();
    const QString mesec = p.mesec();
    // The deletes and every stage's rows are one transaction: a stage that cannot run (a kind
    // missing) or an error leaves everything as it was.
    RunTransaction tx;
    Allocation a = periodOf(p, {kS, QStringLiteral("P")}, {kS, QStringLiteral("K"), QStringLiteral("R")});
    a.writes = RowsOf::Komunala;
    replaceAndBuild(host, a, p.od, p.dd);
    for (const char *tip : {"S", "K", "R"})
        zevExecute(monthly::clearMonth(mesec, QString::fromLatin1(tip)));
    auto out = openObolAppend();
    const vb::Date datum = p.dd;

    // Stage R: the internal overhead centres (codes beginning "5") over the productive ones.
    const std::optional<Kinds> kR = readKinds(KindStage::InternaRezija);
    if (!kR)
        return;
    // The basis is the same for every internal centre.
    if (!closeInternalCentres(*out, datum, centreSums(monthly::internalCentres(mesec), QStringLiteral("MSTRM")),
                              zevSumOr0(monthly::internalBasisTotal(mesec, basis), QStringLiteral("prihodki")),
                              zevBases(monthly::internalBasis(mesec, basis), QStringLiteral("strm"), QStringLiteral("prihodki")),
                              *kR, basis))
        return;

    // Stage K: groups of six characters that the key table names.
    const std::optional<Kinds> kK = readKinds(KindStage::Kljuc);
    if (!kK)
        return;
    const KeyIndex keys = readKeyTable();
    const std::vector<CentreNet> groups = centreSums(monthly::keyGroups(mesec), QStringLiteral("strm6"));
    spreadGroupsByKeys(*out, host, datum, groups, keys, *kK);

    // Stage S: the heads of the sectors 30..37 over their members.
    const std::optional<Kinds> kSec = readKinds(KindStage::Sektor);
    if (!kSec)
        return;
    for (const QString &nn : monthSectors()) {
        for (const CentreNet &h : centreSums(monthly::sectorHeads(mesec, nn), QStringLiteral("mstrm"))) {
            const vb::Currency rplace =
                zevSumOr0(monthly::headInternalShares(kR->odhodek, p.odText, p.doText, h.strm), QStringLiteral("RPLACE"));
            const vb::Currency net = h.stroski + rplace - h.prihodki;
            if (!(net > vb::Currency{}))
                continue;
            const vb::Currency total = zevSumOr0(monthly::sectorBasisTotal(mesec, nn, basis), QStringLiteral("prihodki"));
            if (total == vb::Currency{})
                continue;
            writeRow(*out, datum,
                     {h.strm, kSec->prihodek, net, kKomunalaSectorClosingOpis, kS, QStringLiteral("P"), {}});
            const auto bases =
                zevBases(monthly::sectorBasis(mesec, nn, basis), QStringLiteral("strm"), QStringLiteral("prihodki"));
            for (const Share &s : proRataShares(net, bases, total))
                writeRow(*out, datum, {s.strm, kSec->odhodek, s.znesek, kKomunalaSectorShareOpis, kS,
                                       QStringLiteral("O"), kontoOf(h.strm)});
        }
    }
    out->Close();
    const QStringList notices = rebuildStatement(host, p.od, p.dd);
    tx.commit();
    showStatement(host, notices);
}

} // namespace

void utilityMonthly(Host &host, UtilityBasis basis)
{
    guarded(host, [&] { runMonthly(host, basis); });
    core::HourglassOff();
}

} // namespace allocation
