#include "allocation/runsupport.h"
#include "allocation/utilityruns.h"
#include "allocation/utilitysupport.h"
#include "allocation/writers.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

namespace allocation {

namespace {

const QString kP = QStringLiteral("P");
const QString kO = QStringLiteral("O");
QString dateText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }

// The month of the end date built anew from its first day, inside the run's transaction.
QStringList rebuildEndMonth(Host &host, const Period &p)
{
    return rebuildStatement(host, vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1), p.dd);
}

// Step 2 and the stages S and R; false when a stage's kinds are missing or an amount would be
// taken back or closed with no basis to spread it over (the run is refused).
bool correct(Host &host, UtilityBasis basis, const Period &p, const QString &first, const QString &last,
             QStringList &notices, bool &built)
{
    // The corrections of the months the run corrects (it reckons them whole, as they are built)
    // are replaced, and the end month is built from its first day without them before the run
    // reckons.
    const Allocation months{{kP}, vb::DateSerial(vb::Year(p.od), vb::Month(p.od), 1),
                            vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd) + 1, 0), {}, {QStringLiteral("S")}};
    notices << replaceAndBuild(host, months, vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1), p.dd);
    built = true;

    const vb::Date datum = p.dd;
    // Each stage plans its rows and writes them only when every amount it takes back or closes
    // is spread again.
    std::vector<ObolRow> rows;

    // Stage S.
    const std::optional<Kinds> kS = readKinds(KindStage::Sektor);
    if (!kS)
        return false;
    core::HourglassOn();
    for (const Basis &c :
         zevBases(corrections::sectorCancel(first, last, kS->odhodek), QStringLiteral("strm"), QStringLiteral("stroski"))) {
        if (c.basis != vb::Currency{})
            rows.push_back({c.strm.trimmed(), kS->odhodek, -c.basis, QStringLiteral("KUMUL.POP.(S)"), kP, kO, {}});
    }
    std::vector<Unshared> unshared;
    for (const QString &nn : monthSectors()) {
        const auto heads = zevBases(corrections::sectorHeads(first, last, kS->prihodek, nn), QStringLiteral("mstrm"),
                                    QStringLiteral("prihodki"));
        for (const Basis &h : heads) {
            auto sums = zevQuery(corrections::headSums(first, last, h.strm));
            vb::Currency prihodki, stroski;
            if (!sums->EOF()) {
                prihodki = core::NzCurrency(sums->Fields(QStringLiteral("prihodki")).Value());
                stroski = core::NzCurrency(sums->Fields(QStringLiteral("stroski")).Value());
            }
            const vb::Currency d = stroski - prihodki;
            if (d != vb::Currency{})
                rows.push_back({h.strm.trimmed(), kS->prihodek, d, QStringLiteral("KUMUL.POP.(RP)"), kP, kP, {}});
            const vb::Currency amount = h.basis + d;
            if (amount == vb::Currency{})
                continue;
            const vb::Currency total =
                zevSumOr0(corrections::sectorBasisTotal(first, last, nn, basis), QStringLiteral("prihodki"));
            if (total == vb::Currency{}) {
                unshared.push_back({QStringLiteral("sektor ") + nn + QStringLiteral(" (") + h.strm.trimmed() +
                                        QLatin1Char(')'),
                                    amount});
                continue;
            }
            const auto bases = zevBases(corrections::sectorBasis(first, last, nn, basis), QStringLiteral("strm"),
                                        QStringLiteral("prihodki"));
            for (const Share &s : proRataShares(amount, bases, total))
                rows.push_back({s.strm, kS->odhodek, s.znesek, QStringLiteral("KUMUL.POP.(S)"), kP, kO, kontoOf(h.strm)});
        }
    }

    // Stage R: the internal overhead shares booked in the period are taken back and spread anew.
    const std::optional<Kinds> kR = readKinds(KindStage::InternaRezija);
    if (!kR)
        return false;
    core::HourglassOn();
    // Taken back from the same whole months as it is spread again.
    const auto cancels = zevBases(corrections::internalCancel(kR->odhodek, dateText(months.from), dateText(months.to)),
                                  QStringLiteral("strm"), QStringLiteral("STROSKI"));
    const auto centres = zevBases(corrections::internalCentres(first, last, kR->prihodek), QStringLiteral("MSTRM"),
                                  QStringLiteral("prihodki"));
    const vb::Currency total = zevSumOr0(corrections::internalBasisTotal(first, last, basis), QStringLiteral("prihodki"));
    const auto bases =
        zevBases(corrections::internalBasis(first, last, basis), QStringLiteral("strm"), QStringLiteral("prihodki"));
    for (const Basis &c : cancels) {
        if (c.basis != vb::Currency{})
            rows.push_back({c.strm.trimmed(), kR->odhodek, -c.basis, QStringLiteral("KUMUL.POP.(R-PR)"), kP, kO, {}});
    }
    for (const Basis &c : centres) {
        if (c.basis == vb::Currency{})
            continue;
        if (total == vb::Currency{}) {
            unshared.push_back({QStringLiteral("interna režija ") + c.strm.trimmed(), c.basis});
            continue;
        }
        for (const Share &s : proRataShares(c.basis, bases, total))
            rows.push_back({s.strm, kR->odhodek, s.znesek, QStringLiteral("KUMUL.POP.(R-PR)"), kP, kO, kontoOf(c.strm)});
    }
    if (!unshared.empty()) {
        refuseUnshared(basis, unshared);
        return false;
    }
    auto out = openObolAppend();
    for (const ObolRow &r : rows)
        writeRow(*out, datum, r);
    out->Close();
    notices << rebuildEndMonth(host, p);
    return true;
}

void runCorrections(Host &host, UtilityBasis basis)
{
    const Period p = readPeriod(host);
    if (!periodMayBeRebuilt(host, p))
        return;
    // The months before the end month are reckoned as they are built; one without a statement is
    // built first.
    const QStringList earlierMonths = monthsWithoutStatement(
        vb::DateSerial(vb::Year(p.od), vb::Month(p.od), 1),
        vb::DateAdd(QStringLiteral("d"), -1, vb::DateSerial(vb::Year(p.dd), vb::Month(p.dd), 1)));
    if (!monthsMayBeBuilt(earlierMonths))
        return;
    core::HourglassOn();
    const QString first = obol::monthKey(p.od);
    const QString last = obol::monthKey(p.dd);

    // The corrections and the end month built anew between them are one transaction.
    RunTransaction tx;
    QStringList notices = buildMonths(host, earlierMonths);
    bool built = !earlierMonths.isEmpty();
    if (!correct(host, basis, p, first, last, notices, built)) {
        // A stage's kinds missing or the run refused: everything rolls back; an end month built
        // before was closed, so the window opens it as stored.
        tx.rollback();
        if (built)
            showStatement(host);
        return;
    }
    tx.commit();
    showStatement(host, notices);
}

} // namespace

void utilityCorrections(Host &host, UtilityBasis basis)
{
    guarded(host, [&] { runCorrections(host, basis); });
    core::HourglassOff();
}

} // namespace allocation
