#include "allocation/sectorrun.h"

#include "allocation/runsupport.h"
#include "allocation/writers.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace allocation {

namespace {

vb::Currency sumOf(const QString &sql, const QString &field)
{
    auto rs = openSums(sql);
    const vb::Currency v = rs->EOF() ? vb::Currency{} : core::NzCurrency(rs->Fields(field));
    rs->Close();
    return v;
}

// One half of a bearing centre's share: its part of the base times half the deficit. A base
// of nothing (every wage or revenue of the sector lay with its overhead centres) gives 0.00.
vb::Currency half(vb::Currency part, vb::Currency base, vb::Currency deficit)
{
    if (base == vb::Currency{})
        return {};
    return roundCents(part.toDouble() / base.toDouble() * (deficit.toDouble() * 0.5));
}

void run(Host &host)
{
    const bool cumulative = host.window() == Window::Cumulative;
    // 1. A period of several months is asked about in both windows.
    const Period p = readPeriod(host);
    if (!p.oneMonth() && !askSeveralMonths())
        return;
    // 2. The kinds.
    const auto kinds = readKinds(KindStage::Sektor);
    if (!kinds)
        return;
    if (!periodMayBeRebuilt(host, p))
        return;
    // 3. - 4. The earlier sector allocation goes.
    core::HourglassOn();
    const QString mesec = obol::quoted(p.mesec());
    const QString table = p.periodTable();
    execZev(cumulative ? deleteMonthKindSql(p.mesec(), QStringLiteral("S"))
                       : deletePeriodKindSql(table, QStringLiteral("S")));
    execZev(deleteObolSql(QStringLiteral("S"), p.odText, p.doText));
    const vb::Date datum = endDate(host);
    // 5. Sector by sector. The digit goes in as a number (" 3"): Jet compares the code's first
    // character with it.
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
        auto out = openObolAppend();
        const QString head = QStringLiteral("Select strm, sum(iif(tip='P',znesek,0)) as place,sum(iif(spo='P',znesek,0)) "
                                            "as prihodki, sum(iif(spo='S',znesek,0)) as stroski from ");
        auto centres = openSums(
            cumulative ? head + QStringLiteral("OBOL_KUMULATIVNI  where mesec='") + mesec +
                             QStringLiteral("' and  left(strm,1)=") + digit + QStringLiteral(" group by strm ")
                       : head + table + QStringLiteral("  where  left(strm,1)=") + digit + QStringLiteral(" group by strm "));
        auto nalogi = openNalogi();
        vb::Currency D;
        vb::Currency Wb = W, Vb = V;
        // The overhead centres in deficit.
        while (!centres->EOF()) {
            const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
            const vb::Currency place = core::NzCurrency(centres->Fields(QStringLiteral("place")));
            const vb::Currency prihodki = core::NzCurrency(centres->Fields(QStringLiteral("prihodki")));
            const vb::Currency stroski = core::NzCurrency(centres->Fields(QStringLiteral("stroski")));
            centres->MoveNext();
            if (core::SeekEqual(*nalogi, core::SeekKey(strm)) &&
                core::NzCurrency(nalogi->Fields(QStringLiteral("faktor3"))) > vb::Currency{} && stroski > prihodki) {
                D += stroski - prihodki;
                Wb -= place;
                Vb -= prihodki;
                writeRow(*out, datum,
                         {strm.trimmed(), kinds->prihodek, stroski - prihodki, QStringLiteral("PRIHODKI REŽIJE SEK."),
                          QStringLiteral("S"), {}, {}});
            }
        }
        // The bearing centres.
        if (!centres->BOF() || !centres->EOF())
            centres->MoveFirst();
        while (!centres->EOF()) {
            const QString strm = core::NzString(centres->Fields(QStringLiteral("strm")));
            const vb::Currency place = core::NzCurrency(centres->Fields(QStringLiteral("place")));
            const vb::Currency prihodki = core::NzCurrency(centres->Fields(QStringLiteral("prihodki")));
            centres->MoveNext();
            if (!core::SeekEqual(*nalogi, core::SeekKey(strm))) {
                core::HourglassOff();
                ui::prompter().msgBox(QStringLiteral("Nalog ") + strm + QStringLiteral("ni definiran!"), ui::vbCritical,
                                      QStringLiteral("Opozorilo"));
                continue;
            }
            if (core::NzCurrency(nalogi->Fields(QStringLiteral("faktor3"))) != vb::Currency{})
                continue;
            writeRow(*out, datum,
                     {strm.trimmed(), kinds->odhodek, half(place, Wb, D) + half(prihodki, Vb, D),
                      QStringLiteral("STROŠKI REŽIJE SEK."), QStringLiteral("S"), {}, {}});
        }
        out->Close();
    }
    // 6. - 7.
    core::HourglassOff();
    refreshWindow(host, p);
}

} // namespace

void VGPsektorDELITEV(Host &host)
{
    guarded([&] { run(host); });
}

} // namespace allocation
