#include "allocation/factorrun.h"

#include "allocation/factordialog.h"
#include "allocation/runsupport.h"
#include "allocation/writers.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/recordset.h"
#include "platform/grid/fieldcheck.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/numberread.h"

#include <cmath>

namespace allocation {

namespace {

// Currency times currency, kept to four decimals as the currency type keeps it.
vb::Currency times(vb::Currency a, vb::Currency b) { return vb::Currency::fromDouble(a.toDouble() * b.toDouble()); }

// A part of a share: Round(part / total × overhead × weight, 2), the quotient taken first.
vb::Currency part(vb::Currency value, vb::Currency total, vb::Currency overhead, double weight)
{
    return roundCents(value.toDouble() / total.toDouble() * overhead.toDouble() * weight);
}

void run(Host &host, const FactorChoice &c)
{
    // A factor that is not a number stops the run before anything changes.
    if (!vb::IsNumeric(vb::Variant(c.faktor)) || c.faktor.trimmed().isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("VNESI SMISELN FAKTOR !"), ui::vbOKOnly, QStringLiteral("NAPAKA PRI VNOSU"));
        return;
    }
    // 1. - 3.
    if (!levelAllowsRun())
        return;
    const Period p = readPeriod(host);
    if (!p.oneMonth()) {
        refuseSeveralMonths();
        return;
    }
    if (!periodMayBeRebuilt(host, p))
        return;
    const auto kinds = readKinds(KindStage::Rezija);
    if (!kinds)
        return;
    // A factor past an amount's range stops the run by the field's name before anything changes.
    const vb::NumberRead read = vb::readNumber(c.faktor.trimmed(), vb::NumberType::Currency);
    if (read.fault == vb::NumberFault::OutOfRange) {
        ui::prompter().msgBox(grid::tooLargeMessage(QStringLiteral("Faktor")), ui::vbOKOnly, QStringLiteral("NAPAKA PRI VNOSU"));
        return;
    }
    const vb::Currency faktor = read.ok() ? read.value.currencyValue() : vb::CCur(vb::Variant(c.faktor));
    const QString metoda = c.nacin;
    // "Kumulativni" and the method 3 close the overhead of the year to the end date: the
    // allocation covers January 1 to the end date, and the months before the end month are
    // reckoned as they are built (one without a statement is built first).
    const bool fromJanuary = c.kumulativni || metoda == QLatin1String("3");
    // The method 2 caps a month's amount at the balance of the year to date: that balance, too, is
    // reckoned from the earlier months whole and as the ledger is now, whatever the option.
    const bool readsYearToDate = fromJanuary || metoda == QLatin1String("2");
    QStringList earlierMonths;
    if (readsYearToDate) {
        earlierMonths = monthsWithoutStatement(
            vb::DateSerial(vb::Year(p.dd), 1, 1),
            vb::DateAdd(QStringLiteral("d"), -1, vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1)));
        if (!monthsMayBeBuilt(earlierMonths))
            return;
    }
    // 4. The earlier run goes, then the sums.
    const QString mesec = obol::quoted(p.mesec());
    RunTransaction tx;
    QStringList notices = buildMonths(host, earlierMonths);
    const QStringList origins{QStringLiteral("R")};
    // The year to date reckons the end month from its first day, whatever day the window's period
    // starts on: the days the allocation records are the days its sums are taken from.
    notices << replaceAndBuild(host, fromJanuary ? yearToDateOf(p, origins, origins) : periodOf(p, origins, origins),
                               fromJanuary ? vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1) : p.od, p.dd);
    execZev(deleteMonthKindSql(p.mesec(), QStringLiteral("R")));
    core::HourglassOn();
    const vb::Date datum = endDate(host);
    const QString vsp = core::settings().obolVspTable;
    auto centres = openSums(
        QStringLiteral("Select strm, sum(iif(OBOL_KUMULATIVNI.tip='P',znesek,0)) as place,sum(iif(spo='P',znesek,0)) as "
                       "prihodki, sum(iif(spo='S',znesek,0)) as stroski,sum(IIF(izbran='+',znesek,0)) as dodanaprihodki, "
                       "sum(IIF(izbran='-',znesek,0)) as dodanastroski from OBOL_KUMULATIVNI left outer join GK.") +
        vsp + QStringLiteral(" on OBOL_KUMULATIVNI.skonto=") + vsp + QStringLiteral(".vsp where  mesec='") + mesec +
        QStringLiteral("'  group by strm "));
    auto nalogi = openNalogi();
    const vb::Currency zero;
    vb::Currency overhead, revenues, wages, added;
    // The closing rows, written with the shares once the overhead can be shared.
    std::vector<ObolRow> closing;
    auto field = [&](const char *name) { return core::NzCurrency(centres->Fields(QString::fromLatin1(name))); };
    // 5. - 6. The totals of the productive centres, the amounts of the overhead centres.
    while (!centres->EOF()) {
        const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
        if (core::SeekEqual(*nalogi, core::SeekKey(strm))) {
            if (core::NzBoolean(nalogi->Fields(QStringLiteral("rezija")))) {
                auto ytd = openSums(
                    QStringLiteral("Select max(strm), sum(iif(spo='P',znesek,0)) as prihodki, sum(iif(spo='S',znesek,0)) as "
                                   "stroski from OBOL_KUMULATIVNI where  mesec<='") +
                    mesec + QStringLiteral("' and left(mesec,4)=left('") + mesec + QStringLiteral("',4) and strm='") +
                    obol::quoted(strm) + QStringLiteral("'"));
                const vb::Currency ytdP = core::NzCurrency(ytd->Fields(QStringLiteral("prihodki")));
                const vb::Currency ytdS = core::NzCurrency(ytd->Fields(QStringLiteral("stroski")));
                ytd->Close();
                // The typed factor times the centre's amount may pass the range of money.
                reckonShare({strm, factorCause(c.faktor.trimmed(), QStringLiteral("Faktor"))}, [&] {
                    vb::Currency amount;
                    if (c.kumulativni) {
                        amount = vb::Round(times(ytdS, faktor) - ytdP, 2);
                        if (amount < zero)
                            amount = zero;
                    } else {
                        amount = vb::Round(times(field("stroski") - field("prihodki"), faktor), 2);
                    }
                    const vb::Currency balance = ytdS - ytdP;
                    if (metoda == QLatin1String("3"))
                        amount = balance;
                    else if (metoda == QLatin1String("2") && amount > balance)
                        amount = balance;
                    if (amount != zero) {
                        overhead += amount;
                        closing.push_back({strm.trimmed(), kinds->prihodek, amount, QStringLiteral("REŽIJSKI PRIHODKI"),
                                           QStringLiteral("R"), {}, {}});
                    }
                });
            } else {
                revenues += field("prihodki");
                wages += field("place");
                const vb::Currency va = field("dodanaprihodki") - field("dodanastroski");
                if (va > zero)
                    added += va;
            }
        }
        centres->MoveNext();
    }
    // 7. The shares.
    if (!centres->BOF() || !centres->EOF())
        centres->MoveFirst();
    const bool shares = revenues > zero && wages > zero && added != zero;
    // Closing without sharing would take the overhead out of the statement: refused, nothing is
    // written.
    if (overhead != zero && !shares) {
        QStringList reasons;
        if (!(wages > zero))
            reasons << QStringLiteral("mesec nima plač");
        if (!(revenues > zero))
            reasons << QStringLiteral("mesec nima prihodkov");
        if (added == zero)
            reasons << QStringLiteral("dodana vrednost je 0 (nobena vrsta ni označena s \"+\" ali \"-\")");
        runNotice(QStringLiteral("Delitev s faktorji ni izvedena: ") + reasons.join(QStringLiteral(", ")) +
                      QStringLiteral(". Režijskih stroškov ") +
                      vb::Format(vb::Variant(overhead), QStringLiteral("###,###,##0.00")) +
                      QStringLiteral(" ne bi bilo mogoče razdeliti. Nič ni bilo spremenjeno."),
                  ui::vbExclamation, QStringLiteral("Delitev"));
        return;
    }
    // Each share is rounded to the cent. The three parts divide the whole overhead (each base is
    // the sum of the same centres' values), so what the rounding leaves over goes to the largest
    // and the shares add up to what was closed.
    struct Share {
        QString strm;
        vb::Currency znesek;
        ShareSource source;
    };
    std::vector<Share> planned;
    while (!centres->EOF()) {
        const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
        if (!core::SeekEqual(*nalogi, core::SeekKey(strm))) {
            runNotice(undefinedCentreText(strm), ui::vbCritical, QStringLiteral("Opozorilo"));
        } else if (!core::NzBoolean(nalogi->Fields(QStringLiteral("rezija"))) && shares) {
            const vb::Currency place = field("place"), prihodki = field("prihodki");
            const vb::Currency va = field("dodanaprihodki") - field("dodanastroski");
            // A part of a base whose amounts have opposite signs may be many times the overhead:
            // the share is named by its largest part.
            ShareSource source{strm, baseCause(QStringLiteral("plače"), place, QStringLiteral("vseh plač"), wages)};
            double largest = std::abs(place.toDouble() / wages.toDouble());
            if (std::abs(prihodki.toDouble() / revenues.toDouble()) > largest) {
                largest = std::abs(prihodki.toDouble() / revenues.toDouble());
                source.cause = baseCause(QStringLiteral("prihodki"), prihodki, QStringLiteral("vseh prihodkov"), revenues);
            }
            if (va > zero && std::abs(va.toDouble() / added.toDouble()) > largest)
                source.cause =
                    baseCause(QStringLiteral("dodana vrednost"), va, QStringLiteral("vse dodane vrednosti"), added);
            const vb::Currency znesek = reckonShare(source, [&] {
                vb::Currency z = part(place, wages, overhead, 0.3) + part(prihodki, revenues, overhead, 0.2);
                if (va > zero)
                    z += part(va, added, overhead, 0.5);
                return z;
            });
            planned.push_back({strm.trimmed(), znesek, source});
        }
        centres->MoveNext();
    }
    std::vector<vb::Currency *> amounts;
    const Share *largest = nullptr;
    for (Share &s : planned) {
        amounts.push_back(&s.znesek);
        if (!largest || std::abs(s.znesek.raw) > std::abs(largest->znesek.raw))
            largest = &s;
    }
    // Shares that are each held may still not be added together: named by the largest.
    reckonShare(largest ? largest->source : ShareSource{}, [&] { settleRounding(amounts, overhead); });
    auto out = openObolAppend();
    for (const ObolRow &r : closing)
        writeRow(*out, datum, r);
    for (const Share &s : planned)
        writeRow(*out, datum, {s.strm, kinds->odhodek, s.znesek, QStringLiteral("STROŠKI REŽIJE"), QStringLiteral("R"), {}, {}});
    out->Close();
    // 8. The month's statement with the new rows, in the same transaction; the window opens it
    // when the dialog closes.
    notices << rebuildStatement(host, p.od, p.dd);
    tx.commit();
    core::HourglassOff();
    for (const QString &n : notices)
        ui::prompter().msgBox(n, ui::vbInformation, QStringLiteral("Opozorilo"));
}

} // namespace

void delitevVGPRun(Host &host, const FactorChoice &choice)
{
    guarded(host, [&] { run(host, choice); });
}

void delitevVGPsfaktorji(Host &host)
{
    {
        DelitevVGP dialog(host, host.parentWidget());
        dialog.exec();
    }
    guarded(host, [&] { showStatement(host); });
}

} // namespace allocation
