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
// How long the run waits for the deleted corrections to be gone (50 times 100 ms).
constexpr int kWaitPolls = 50;

QString firstOfMonth(vb::Date d)
{
    return vb::Format(vb::Variant(vb::DateSerial(vb::Year(d), vb::Month(d), 1)), QStringLiteral("dd.mm.yyyy"));
}

// Rebuilds the month of the end date, the start field set to its first day for the time.
void rebuildEndMonth(Host &host, const Period &p)
{
    const QString saved = host.datumod();
    host.setDatumod(firstOfMonth(p.dd));
    host.kreirajTAB(true);
    host.setDatumod(saved);
}

// Step 2 and the stages S and R; false when a stage's kinds are missing.
bool correct(Host &host, UtilityBasis basis, const Period &p, const QString &first, const QString &last)
{
    // An earlier correction on the same end date: all corrections of the period go, and the
    // end month is built again without them.
    const QString endRows = corrections::endDateRows(p.doText);
    if (!zevQuery(endRows)->EOF()) {
        zevExecute(deleteObolSql(kP, p.odText, p.doText));
        // The wait is bounded: with the start after the end the delete removes nothing.
        for (int i = 0; i < kWaitPolls && !zevQuery(endRows)->EOF(); ++i) {
            host.yield();
            host.sleep(100);
            host.yield();
        }
        rebuildEndMonth(host, p);
        host.yield();
    }

    auto out = openObolAppend();
    const vb::Date datum = p.dd;

    // Stage S.
    const std::optional<Kinds> kS = readKinds(KindStage::Sektor);
    if (!kS)
        return false;
    core::HourglassOn();
    for (const Basis &c :
         zevBases(corrections::sectorCancel(first, last, kS->odhodek), QStringLiteral("strm"), QStringLiteral("stroski"))) {
        if (c.basis != vb::Currency{})
            writeRow(*out, datum, {c.strm.trimmed(), kS->odhodek, -c.basis, QStringLiteral("KUMUL.POP.(S)"), kP, kO, {}});
    }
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
                writeRow(*out, datum, {h.strm.trimmed(), kS->prihodek, d, QStringLiteral("KUMUL.POP.(RP)"), kP, kP, {}});
            const vb::Currency amount = h.basis + d;
            if (amount == vb::Currency{})
                continue;
            const vb::Currency total =
                zevSumOr0(corrections::sectorBasisTotal(first, last, nn, basis), QStringLiteral("prihodki"));
            if (total == vb::Currency{})
                continue;
            const auto bases = zevBases(corrections::sectorBasis(first, last, nn, basis), QStringLiteral("strm"),
                                        QStringLiteral("prihodki"));
            for (const Share &s : proRataShares(amount, bases, total))
                writeRow(*out, datum,
                         {s.strm, kS->odhodek, s.znesek, QStringLiteral("KUMUL.POP.(S)"), kP, kO, kontoOf(h.strm)});
        }
    }

    // Stage R: the internal overhead shares booked in the period are taken back and spread anew.
    const std::optional<Kinds> kR = readKinds(KindStage::InternaRezija);
    if (!kR)
        return false;
    core::HourglassOn();
    const auto cancels = zevBases(corrections::internalCancel(kR->odhodek, p.odText, p.doText), QStringLiteral("strm"),
                                  QStringLiteral("STROSKI"));
    const auto centres = zevBases(corrections::internalCentres(first, last, kR->prihodek), QStringLiteral("MSTRM"),
                                  QStringLiteral("prihodki"));
    const vb::Currency total = zevSumOr0(corrections::internalBasisTotal(first, last, basis), QStringLiteral("prihodki"));
    const auto bases =
        zevBases(corrections::internalBasis(first, last, basis), QStringLiteral("strm"), QStringLiteral("prihodki"));
    for (const Basis &c : cancels) {
        if (c.basis != vb::Currency{})
            writeRow(*out, datum, {c.strm.trimmed(), kR->odhodek, -c.basis, QStringLiteral("KUMUL.POP.(R-PR)"), kP, kO, {}});
    }
    for (const Basis &c : centres) {
        if (c.basis == vb::Currency{} || total == vb::Currency{})
            continue;
        for (const Share &s : proRataShares(c.basis, bases, total))
            writeRow(*out, datum,
                     {s.strm, kR->odhodek, s.znesek, QStringLiteral("KUMUL.POP.(R-PR)"), kP, kO, kontoOf(c.strm)});
    }
    out->Close();

    host.yield();
    rebuildEndMonth(host, p);
    host.kreirajTAB(false);
    if (host.obolOdprt())
        host.polni_tab();
    return true;
}

void runCorrections(Host &host, UtilityBasis basis)
{
    const Period p = readPeriod(host);
    core::HourglassOn();
    const QString first = obol::monthKey(p.od);
    const QString last = obol::monthKey(p.dd);

    // The corrections of the period and the end month of the statement, which the run builds
    // anew, are copied aside and put back when the run does not end.
    RunBackup backup(QStringLiteral("izvor='P' and datum>=datevalue('") + obol::quoted(p.odText) +
                         QStringLiteral("') and datum <= datevalue('") + obol::quoted(p.doText) + QStringLiteral("')"),
                     QStringLiteral("mesec='") + obol::quoted(last) + QStringLiteral("'"));
    bool done = false;
    try {
        done = correct(host, basis, p, first, last);
    } catch (...) {
        putBack(host, backup);
        throw;
    }
    if (!done)
        putBack(host, backup);
}

} // namespace

void utilityCorrections(Host &host, UtilityBasis basis)
{
    guarded(host, [&] { runCorrections(host, basis); });
    core::HourglassOff();
}

} // namespace allocation
