#include "allocation/defaultrun.h"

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

namespace allocation {

namespace {

QString amountText(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("###,###,##0.00")); }

void run(Host &host)
{
    const bool cumulative = host.window() == Window::Cumulative;
    // 1. The user level.
    if (!levelAllowsRun())
        return;
    // 2. One month.
    const Period p = readPeriod(host);
    if (!monthsAllowed(host, p))
        return;
    // 3. The kinds.
    const auto kinds = readKinds(KindStage::Rezija);
    if (!kinds)
        return;
    if (!periodMayBeRebuilt(host, p))
        return;
    // 4. The earlier allocation goes from `obol`, the statement of the period's days is built
    // without it, then its statement rows of the run's type are cleared. From here to the last
    // row everything is one transaction.
    RunTransaction tx;
    const QString mesec = obol::quoted(p.mesec());
    const QString table = p.periodTable();
    replaceAndBuild(host, periodOf(p, {QStringLiteral("R")}, {QStringLiteral("R")}), p.od, p.dd);
    execZev(cumulative ? deleteMonthKindSql(p.mesec(), QStringLiteral("R"))
                       : deletePeriodKindSql(table, QStringLiteral("R")));
    // 5. Wages by sector.
    auto wages = openSums(
        cumulative ? QStringLiteral("Select sum(znesek) as aznesek ,max(left(strm,1)) as astrm from OBOL_KUMULATIVNI "
                                    "where  mesec='") +
                         mesec + QStringLiteral("' and tip='P' group by left(strm,1) ")
                   : QStringLiteral("Select sum(znesek) as aznesek ,max(left(strm,1)) as astrm from ") + table +
                         QStringLiteral(" where tip='P' group by left(strm,1) "));
    vb::Currency closed, distributed;
    // 6. Preparing.
    core::HourglassOn();
    const vb::Date datum = endDate(host);
    const QString head = QStringLiteral("Select strm, sum(iif(tip='P',znesek,0)) as place,sum(iif(spo='P',znesek,0)) "
                                        "as prihodki, sum(iif(spo='S',znesek,0)) as stroski from ");
    auto centres = openSums(cumulative ? head + QStringLiteral("OBOL_KUMULATIVNI where  mesec='") + mesec +
                                             QStringLiteral("'  group by strm ")
                                       : head + table + QStringLiteral("  group by strm "));
    auto nalogi = openNalogi();
    vb::Currency overhead;
    // 7. Closing the overhead cost centres in deficit (written with the shares, once they are
    // known to add up).
    std::vector<ObolRow> closing;
    while (!centres->EOF()) {
        const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
        const vb::Currency prihodki = core::NzCurrency(centres->Fields(QStringLiteral("prihodki")));
        const vb::Currency stroski = core::NzCurrency(centres->Fields(QStringLiteral("stroski")));
        if (core::SeekEqual(*nalogi, core::SeekKey(strm)) &&
            core::NzBoolean(nalogi->Fields(QStringLiteral("rezija"))) && stroski > prihodki) {
            overhead += stroski - prihodki;
            closing.push_back({strm.trimmed(), kinds->prihodek, stroski - prihodki,
                               QStringLiteral("REŽIJSKI PRIHODKI"), QStringLiteral("R"), {}, {}});
        }
        centres->MoveNext();
    }
    // Overhead to close and no wages to share it by: closing it would take it out of the
    // statement and deleting the earlier allocation would leave it unallocated; refused, the
    // deletes roll back.
    if (wages->EOF() && overhead != vb::Currency{}) {
        runNotice(QStringLiteral("Delitev režijskih stroškov ni izvedena: ") +
                      (cumulative ? QStringLiteral("mesec") : QStringLiteral("obdobje")) +
                      QStringLiteral(" nima plač. Režijskih stroškov ") + amountText(overhead) +
                      QStringLiteral(" ne bi bilo mogoče razdeliti. Nič ni bilo spremenjeno."),
                  ui::vbExclamation, QStringLiteral("Delitev"));
        return;
    }
    if (!wages->EOF()) {
        // 8. The shares of the productive cost centres, rounded each to the cent; what the
        // rounding leaves over goes to the largest, so that they add up to what was closed.
        struct Share {
            QString strm;
            vb::Currency znesek;
            ShareSource source;
        };
        std::vector<Share> shares;
        double unrounded = 0;
        // What would be lost or created, listed before anything is written.
        QString problems;
        auto problemLine = [](const QString &what, double amount, const ShareSource &source) {
            const vb::Currency c = shareCents(amount, source);
            return what + QStringLiteral("; ") +
                   (c > vb::Currency{} ? QStringLiteral("nastalo bi ") + amountText(c)
                                       : QStringLiteral("nerazdeljeno bi ostalo ") + amountText(-c)) +
                   QStringLiteral("\r\n");
        };
        // What made a centre's share so large: the sector's factor, or the centre's part of the
        // sector's wages when that is the larger multiplier (wages of opposite signs).
        auto shareSource = [](const QString &strm, const QString &sector, vb::Currency place, vb::Currency aznesek,
                              double faktor) -> ShareSource {
            if (std::abs(place.toDouble() / aznesek.toDouble()) > std::abs(faktor))
                return {strm.trimmed(), baseCause(QStringLiteral("plače"), place, QStringLiteral("plač sektorja"), aznesek)};
            return {strm.trimmed(), factorCause(faktor, QStringLiteral("Faktor"), sector)};
        };
        // The share a centre's wages would bear in its sector, when the sector has a factor.
        auto wageShare = [&](const QString &strm, vb::Currency place) -> double {
            const QString sector = strm.left(1);
            if (sector.isEmpty() || !core::SeekEqual(*nalogi, core::SeekKey(sector)))
                return 0;
            const vb::Variant faktor = nalogi->Fields(QStringLiteral("faktor")).Value();
            if (faktor.isNull() || core::IsNullOrEmpty(faktor))
                return 0;
            wages->MoveFirst();
            wages->Find(QStringLiteral("astrm = '") + obol::quoted(sector) + QStringLiteral("' "));
            if (wages->EOF())
                return 0;
            const vb::Currency aznesek = core::NzCurrency(wages->Fields(QStringLiteral("aznesek")));
            if (!(aznesek > vb::Currency{}))
                return 0;
            const double share = place.toDouble() / aznesek.toDouble() * overhead.toDouble() * faktor.toDouble();
            shareCents(share, shareSource(strm, sector, place, aznesek, faktor.toDouble()));
            return share;
        };
        // The factors of the sectors that have wages must add up to 1. What they create or lose is
        // named, when money cannot hold it, by the largest factor.
        double factorSum = 0;
        double largestFactor = 0;
        ShareSource factorSource;
        for (wages->MoveFirst(); !wages->EOF(); wages->MoveNext()) {
            const QString sector = core::NzString(wages->Fields(QStringLiteral("astrm")));
            if (!(core::NzCurrency(wages->Fields(QStringLiteral("aznesek"))) > vb::Currency{}) ||
                !core::SeekEqual(*nalogi, core::SeekKey(sector)))
                continue;
            const vb::Variant faktor = nalogi->Fields(QStringLiteral("faktor")).Value();
            if (!faktor.isNull() && !core::IsNullOrEmpty(faktor)) {
                const double f = faktor.toDouble();
                factorSum += f;
                if (!(std::abs(f) <= largestFactor)) {
                    largestFactor = std::abs(f);
                    factorSource = {sector.trimmed(), factorCause(f, QStringLiteral("Faktor"))};
                }
            }
        }
        const bool wholeOverhead = factorsMakeOne(factorSum);
        if (!centres->BOF() || !centres->EOF())
            centres->MoveFirst();
        while (!centres->EOF()) {
            const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
            const vb::Currency place = core::NzCurrency(centres->Fields(QStringLiteral("place")));
            centres->MoveNext();
            if (!core::SeekEqual(*nalogi, core::SeekKey(strm))) {
                // Its wages count in its sector, but it bears no share: a problem when that loses
                // money, else a message.
                const double lost = wageShare(strm, place);
                if (roundCents(lost) != vb::Currency{})
                    problems += problemLine(undefinedCentreText(strm), -lost, {strm.trimmed(), {}});
                else
                    runNotice(undefinedCentreText(strm), ui::vbCritical, QStringLiteral("Opozorilo"));
                continue;
            }
            if (core::NzBoolean(nalogi->Fields(QStringLiteral("rezija")))) {
                // The same for an overhead centre with wages in a sector that has a factor.
                const double lost = wageShare(strm, place);
                if (roundCents(lost) != vb::Currency{})
                    problems += problemLine(QStringLiteral("Režijsko stroškovno mesto ") + strm +
                                                QStringLiteral(" ima plače v sektorju"),
                                            -lost, {strm.trimmed(), {}});
                continue;
            }
            const QString sector = strm.left(1);
            if (sector.isEmpty() || !core::SeekEqual(*nalogi, core::SeekKey(sector)))
                continue;
            const vb::Variant faktor = nalogi->Fields(QStringLiteral("faktor")).Value();
            if (faktor.isNull() || (cumulative && core::IsNullOrEmpty(faktor)))
                continue;
            wages->MoveFirst();
            wages->Find(QStringLiteral("astrm = '") + obol::quoted(sector) + QStringLiteral("' "));
            if (wages->EOF()) {
                runNotice(QStringLiteral("FAKTOR ZA STROŠKOVNO MESTO") + strm + QStringLiteral("NI DEFINIRAN!"),
                          ui::vbCritical, QStringLiteral("Opo"));
                continue;
            }
            const vb::Currency aznesek = core::NzCurrency(wages->Fields(QStringLiteral("aznesek")));
            if (aznesek > vb::Currency{}) {
                const double share = place.toDouble() / aznesek.toDouble() * overhead.toDouble() * faktor.toDouble();
                const ShareSource source = shareSource(strm, sector, place, aznesek, faktor.toDouble());
                unrounded += share;
                shares.push_back({strm.trimmed(), shareCents(share, source), source});
            }
        }
        // Listed first, reckoned once the shares are known to be held (a share too large names
        // its own centre).
        if (overhead != vb::Currency{} && !wholeOverhead)
            problems.prepend(problemLine(QStringLiteral("Faktorji sektorjev s plačami dajo skupaj ") +
                                             vb::Format(vb::Variant(factorSum), QStringLiteral("0.0000")) +
                                             QStringLiteral(" namesto 1"),
                                         (factorSum - 1.0) * overhead.toDouble(), factorSource));
        if (!problems.isEmpty())
            askBeforeWriting(QStringLiteral("Delitev režijskih stroškov se ne izide:\r\n") + problems +
                             QStringLiteral("Želiš kljub temu nadaljevati?"));
        // Factors within the tolerance hand on the whole overhead: the shares are settled to what
        // was closed (less what was listed as lost), not to what the factors add up to.
        std::vector<vb::Currency *> amounts;
        const Share *largest = nullptr;
        for (Share &s : shares) {
            amounts.push_back(&s.znesek);
            if (!largest || std::abs(s.znesek.raw) > std::abs(largest->znesek.raw))
                largest = &s;
        }
        // Shares that are each held may still not be added together: named by the largest.
        reckonShare(largest ? largest->source : ShareSource{}, [&] {
            settleRounding(amounts, roundCents(wholeOverhead ? unrounded / factorSum : unrounded));
        });
        auto out = openObolAppend();
        for (const ObolRow &r : closing)
            writeRow(*out, datum, r);
        for (const Share &s : shares) {
            writeRow(*out, datum,
                     {s.strm, kinds->odhodek, s.znesek, QStringLiteral("STROŠKI REŽIJE"), QStringLiteral("R"), {}, {}});
            distributed += s.znesek;
        }
        closed = overhead;
        out->Close();
    }
    // 9. The statement with the new rows, in the same transaction; the window shows it.
    const QStringList notices = rebuildStatement(host, p.od, p.dd);
    tx.commit();
    showStatement(host, notices);
    ui::prompter().msgBox(totalsText(closed, distributed), ui::vbInformation, QStringLiteral("Delitev"));
}

} // namespace

void VGPDELITEV(Host &host)
{
    guarded(host, [&] { run(host); });
}

} // namespace allocation
