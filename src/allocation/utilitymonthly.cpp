#include "allocation/keytable.h"
#include "allocation/keytablerun.h"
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
    for (const char *tip : {"S", "K", "R"})
        zevExecute(monthly::clearMonth(mesec, QString::fromLatin1(tip)));
    zevExecute(deleteObolSql(kS, p.odText, p.doText));
    zevExecute(deleteObolSql(QStringLiteral("P"), p.odText, p.doText));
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
    askAboutGroupKeys(groups, keys);
    for (const CentreNet &g : groups) {
        const std::vector<KeyRow> rows = keys.rowsOf(g.strm);
        if (rows.empty() || !(g.stroski > vb::Currency{}))
            continue;
        const vb::Currency amount = g.stroski - g.prihodki;
        writeRow(*out, datum,
                 {g.strm.trimmed(), kK->prihodek, amount, QStringLiteral("REŽIJSKI PRIH (K)"), kS, QStringLiteral("P"), {}});
        const std::vector<vb::Currency> shares = keyShares(rows, amount);
        for (size_t i = 0; i < rows.size(); ++i)
            pisiKstrosek(*out, host, rows[i].pstrm, kK->odhodek, shares[i], rows[i].rstrm);
    }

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
                     {h.strm, kSec->prihodek, net, QStringLiteral("REŽIJSKI PRIH (S)"), kS, QStringLiteral("P"), {}});
            const auto bases =
                zevBases(monthly::sectorBasis(mesec, nn, basis), QStringLiteral("strm"), QStringLiteral("prihodki"));
            for (const Share &s : proRataShares(net, bases, total))
                writeRow(*out, datum, {s.strm, kSec->odhodek, s.znesek, QStringLiteral("STROŠKI REŽIJE (S)"), kS,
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

Run keyAndUtilityRun(const QString &name)
{
    if (name == QLatin1String("KVTDELITEV"))
        return [](Host &h) { KVTDELITEV(h); };
    if (name == QLatin1String("komunalaDELITEVsEKTORJA"))
        return [](Host &h) { utilityMonthly(h, UtilityBasis::Revenue); };
    if (name == QLatin1String("komunalaDELITEVsEKTORJASTR"))
        return [](Host &h) { utilityMonthly(h, UtilityBasis::Cost); };
    if (name == QLatin1String("komunalakumpopravek"))
        return [](Host &h) { utilityCorrections(h, UtilityBasis::Revenue); };
    if (name == QLatin1String("komunalakumpopravekSTR"))
        return [](Host &h) { utilityCorrections(h, UtilityBasis::Cost); };
    if (name == QLatin1String("komunalaDELITEV2012"))
        return [](Host &h) { utilityYearToDate(h, false); };
    if (name == QLatin1String("komunalaDELITEV2"))
        return [](Host &h) { utilityYearToDate(h, true); };
    return {};
}

} // namespace allocation
