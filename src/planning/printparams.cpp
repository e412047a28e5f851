/*
 * Turns a to-date and a project range into what the report printer is given. planLedger decides
 * which ledger holds the postings for the date and returns its table name, or an empty name with a
 * message. That name goes into planReportParams, which builds the SQL fragments and headings by
 * position, while planReportSums names the amounts of the own database that the printout adds up.
 * Nothing is remembered between calls, except that choosing the archive registers it with the own
 * connections.
 */
#include "planning/printparams.h"

#include "core/period.h"

#include "core/globals.h"
#include "core/ledgerstatus.h"
#include "core/userlevel.h"
#include "ledger_reports/requestcommon.h"
#include "platform/db/connection.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QStringList>

namespace planning {

namespace {

bool given(const QString &s) { return s > QStringLiteral(" "); }

} // namespace

// Both infos are built once and live until the program ends, so a caller may keep the reference.
const PlanReportInfo &planReportInfo(PlanReport kind)
{
    static const PlanReportInfo summary{QStringLiteral("Izpis_plana"), QStringLiteral("IZPIS PLANA"),
                                        QStringLiteral("POR_plan")};
    static const PlanReportInfo analytic{QStringLiteral("Izpis_planaanaliticnega"),
                                         QStringLiteral("IZPIS PLANA - ANALITIKA"), QStringLiteral("POR_aplan")};
    return kind == PlanReport::Summary ? summary : analytic;
}

QString monthName(int month)
{
    static const char *const names[] = {"JANUAR", "FEBRUAR", "MAREC",     "APRIL",   "MAJ",      "JUNIJ",
                                        "JULIJ",  "AVGUST",  "SEPTEMBER", "OKTOBER", "NOVEMBER", "DECEMBER"};
    // The range test keeps the index inside the table: 3 gives MAREC, while 0 or 13 gives an empty
    // name.
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

vb::Date defaultToDate(vb::Date today)
{
    // Counting back from the first of a month makes the differing month lengths harmless.
    // 15.5.2024 becomes 1.5.2024, then 1.4.2024, and one day less is 31.3.2024. From January the
    // year changes too: 10.1.2024 gives 30.11.2023.
    const vb::Date first = vb::DateSerial(vb::Year(today), vb::Month(today), 1);
    const vb::Date previous = vb::DateAdd(QStringLiteral("m"), -1, first);
    return core::WithinLedgerYears(vb::DateAdd(QStringLiteral("d"), -1, previous));
}

std::vector<core::SummedAmount> planReportSums(PlanReport kind)
{
    if (kind == PlanReport::Summary) {
        // Each project's items are added to its direct and indirect costs and their total, which
        // its revenue less is its result: planned and recomputed apart.
        QStringList planned, recomputed;
        for (const char *item : {"material1", "mehanizacija1", "delo", "podizvajalci1", "drugidirektnistroski",
                                 "pripravljalnadela", "rezijagradbisca", "stroskisektorja", "stroskiuprave"}) {
            planned << QString::fromLatin1(item);
            // The recomputed columns carry the planned name with an f in front: delo and fdelo.
            recomputed << QStringLiteral("f") + QString::fromLatin1(item);
        }
        // Revenue has no f column of its own here; both lists take the same prihodki.
        planned << QStringLiteral("prihodki");
        recomputed << QStringLiteral("prihodki");
        const QStringList project{QStringLiteral("projekt")};
        return {{QStringLiteral("stroskovniplan"), QString(), QStringLiteral("Planirano"), project, planned},
                {QStringLiteral("stroskovniplan"), QString(), QStringLiteral("Preračunano"), project, recomputed}};
    }
    std::vector<core::SummedAmount> sums;
    for (const char *table : {"porabamateriala", "porabastoritev", "porabadela", "porabamehanizacije"})
        sums.push_back({QString::fromLatin1(table), QStringLiteral("vrednost"), QStringLiteral("Vrednost"),
                        QStringList{QStringLiteral("nalog"), QStringLiteral("dp"), QStringLiteral("sifra")}});
    // This table is keyed by vrsta where the four above have sifra, so it cannot go through the
    // loop.
    sums.push_back({QStringLiteral("porabaindirektnih"), QStringLiteral("vrednost"), QStringLiteral("Vrednost"),
                    QStringList{QStringLiteral("nalog"), QStringLiteral("dp"), QStringLiteral("vrsta")}});
    return sums;
}

QString planLedger(vb::Date to, QString &error)
{
    // Cleared first, so that words left from an earlier call are not taken for this one's.
    error.clear();
    const auto &c = core::connections();
    // Without a date there is no year to choose a file by, so the working ledger is used.
    if (ledger_reports::isZeroDate(to))
        return QStringLiteral("GK.promet");
    // The figures up to a day are read from the file of that day's year, by the one rule of which
    // file holds a month; a day after the working year is in no file.
    const core::LedgerRead read = core::LedgerFilesOfPeriod(to, to);
    if (!read.held()) {
        error = read.refusal(QStringLiteral("Plana ni mogoče izpisati do dne %1.")
                                 .arg(vb::Format(vb::Variant(to), QStringLiteral("dd.mm.yyyy"))));
        return {};
    }
    // Without an archive of its own the firm's ledger holds every year it has.
    if (!read.archive)
        return QStringLiteral("GK.promet");
    // Attaching needs a database file. A null, closed or server connection gives an empty path,
    // which counts below as not attachable.
    const auto fileOf = [](const std::shared_ptr<db::Connection> &cn) {
        return cn && cn->isOpen() && !cn->isSqlServer() ? cn->databaseFile() : QString();
    };
    const QString archive = fileOf(c.cnGKArh);
    // The archive is attached per connection, so both own connections need it. When they are one
    // and the same, it is attached once.
    std::vector<std::shared_ptr<db::Connection>> owns{c.cnZev};
    if (c.cnZevShape != c.cnZev)
        owns.push_back(c.cnZevShape);
    bool attached = !archive.isEmpty();
    for (const auto &own : owns) {
        // One connection that cannot take the archive rules it out altogether, since GKARH would
        // be unknown there. An attach that failed in the previous turn also ends the loop here.
        if (!attached || fileOf(own).isEmpty()) {
            attached = false;
            break;
        }
        try {
            own->AttachDatabaseWhenUsed(QStringLiteral("GKARH"), archive);
        } catch (const vb::Error &) {
            attached = false;
        }
    }
    if (attached)
        return QStringLiteral("GKARH.promet");
    // arg() fills the lowest marker wherever it occurs, so the date goes to %1 and the working
    // year to both places of %2.
    error = QStringLiteral("Datum %1 je pred delovnim letom %2, knjižbe tistega leta pa so v arhivu glavne knjige, ki ga "
                           "izpis plana tu ne more brati. Vnesite datum v letu %2 ali kasnejšega.")
                .arg(vb::Format(vb::Variant(to), QStringLiteral("dd.mm.yyyy")))
                .arg(core::settings().workingYear);
    return {};
}

// The elements are told apart by position alone, so their order and number must not shift. Both
// kinds end up with 16 elements and the ledger at index 15. That last element is named promet
// whichever ledger it reads, so the archive needs no other name in the definitions.
std::vector<vb::Variant> planReportParams(PlanReport kind, vb::Date to, const QString &toText, const QString &from,
                                          const QString &until, const QString &ledger)
{
    const bool analytic = kind == PlanReport::Analytic;
    // p[13] stays unfilled: element 13 is the date itself as a value and is put in when the array
    // is copied.
    QString p[15];
    p[0] = QStringLiteral(" ");
    // The conditions start with true, so that more can be joined on with "and", and one left as it
    // is excludes no row.
    p[1] = QStringLiteral("& true ");
    p[2] = QStringLiteral("projekt");
    p[3] = QStringLiteral("& true ");
    p[4] = QStringLiteral("& true ");
    p[5] = p[6] = p[7] = QStringLiteral(" ");
    p[8] = QStringLiteral("& true");
    p[9] = QStringLiteral(" ");
    p[10] = p[11] = p[12] = QStringLiteral("& true ");
    p[14] = QStringLiteral("& true");

    const QString m = QString::number(vb::Month(to));
    const QString y = QString::number(vb::Year(to));
    // For 31.3.2024, p[1], p[3] and p[8] take everything up to that day or month (mesec <=
    // '202403'), while p[10], p[11] and p[12] take just March 2024 (mesec = '202403').
    if (!ledger_reports::isZeroDate(to)) {
        const QString tt = ledger_reports::shortDate(to);
        // With the year in front, text order is time order: '202312' comes before '202401'.
        const QString tym = vb::Format(vb::Variant(to), QStringLiteral("yyyymm"));
        p[0] += QStringLiteral(" Do dne: ") + toText + QStringLiteral("   ");
        p[1] += QStringLiteral(" and  datumo <= datevalue('") + tt + QStringLiteral("') ");
        p[3] += QStringLiteral(" and mesec <=  '") + tym + QStringLiteral("' ");
        p[8] += QStringLiteral(" and racuni.dur <= datevalue('") + tt + QStringLiteral("') ");
        p[10] += QStringLiteral(" and  month(datumo) ='") + m + QStringLiteral("' and year(datumo)='") + y
               + QStringLiteral("'");
        p[11] += QStringLiteral(" and mesec =  '") + tym + QStringLiteral("' ");
        p[12] += QStringLiteral(" and  month(racuni.dur) ='") + m + QStringLiteral("' and year(racuni.dur)='") + y
               + QStringLiteral("'");
        // DateAdd stops at the end of a shorter month: 31.1.2024 gives 29.2.2024, not a day in
        // March. From December it moves into January of the next year, which is why the year is
        // taken from next as well.
        const vb::Date next = vb::DateAdd(QStringLiteral("m"), 1, to);
        p[14] += QStringLiteral(" and  month(datum) ='") + QString::number(vb::Month(next))
               + QStringLiteral("' and year(datum)='") + QString::number(vb::Year(next)) + QStringLiteral("'");
    }
    ledger_reports::headerBreak(p[0]);
    // The project codes go into the SQL as they are: their quotes must not end the literal.
    const QString p0 = ledger_reports::sqlText(from), p1 = ledger_reports::sqlText(until);
    // A lower code alone means exactly that project. Two codes mean the range with both ends
    // included, so the same code twice is again one project. An upper code alone adds no
    // condition.
    if (given(from) && !given(until))
        p[4] += QStringLiteral(" and  projekt='") + p0 + QStringLiteral("'   ");
    else if (given(from) && given(until))
        p[4] += QStringLiteral(" and  projekt>='") + p0 + QStringLiteral("' and  projekt<='") + p1
              + QStringLiteral("' ");
    // Only the projects the user may see.
    p[4] += core::costCentreRestriction(QStringLiteral("projekt"));
    p[9] = monthName(vb::Month(to)) + QStringLiteral(" ") + y;

    std::vector<vb::Variant> params;
    // The summary plan has no p[14]; it gets a blank in that place below, which keeps the ledger
    // at index 15 for both kinds.
    const int last = analytic ? 14 : 13;
    for (int i = 0; i <= last; ++i)
        params.push_back(i == 13 ? vb::Variant(to) : vb::Variant(p[i]));
    if (!analytic)
        params.push_back(vb::Variant(QStringLiteral(" ")));
    // The definitions read the postings from this element whatever their SQL says: the status
    // rule goes with it.
    params.push_back(vb::Variant(QStringLiteral("& (SELECT * FROM ") + ledger + QStringLiteral(" WHERE true")
                                 + core::countedPostings() + QStringLiteral(") AS promet")));
    return params;
}

} // namespace planning
