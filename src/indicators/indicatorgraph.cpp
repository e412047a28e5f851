#include "indicators/indicatorgraph.h"

#include "platform/vb/typeddate.h"

#include "core/globals.h"
#include "core/period.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "graphs/io.h"
#include "graphs/modruk.h"
#include "indicators/evaluation.h"
#include "indicators/indicatorsql.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <algorithm>

namespace indicators {

namespace {


double number(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return 0;
    try {
        return vb::CDbl(v);
    } catch (const vb::Error &) {
        return 0;
    }
}

// The opening balance before a date, signed as the monthly balances.
double opening(LedgerQueries &q, const GraphRow &row, const QString &before, vb::Date toDate)
{
    vb::Currency v;
    try {
        v = q.sum(graphOpeningQuery(row.konto, row.strm, before), toDate);
    } catch (const vb::Error &e) {
        // A balance no amount holds is named, never drawn as another figure.
        if (e.number() != vb::err::Overflow)
            throw;
        throw db::SumNotHeld(QStringLiteral("Začetno stanje"), {row.konto.trimmed()});
    }
    if (row.pm == QLatin1String("-"))
        v = -v;
    return double(v.raw) / 10000.0;
}

// Whether the ledger queries up to these two dates read the same year's file.
bool sameLedgerFile(vb::Date a, vb::Date b)
{
    return core::LedgerFilesOfPeriod(a, a).archive == core::LedgerFilesOfPeriod(b, b).archive;
}

// Opens point k of series s under its label (the period's labels are also the legend's rows).
void addPoint(int s, int k, const QString &label)
{
    auto &g = graphs::graph();
    auto &lg = graphs::legend();
    if (k > g.graphGD.last2())
        g.graphGD.extendTable(2 * k);
    if (s == 0 && k >= int(lg.legendLabels.size()))
        lg.legendLabels.resize(size_t(2 * k) + 1);
    graphs::SetGraphItem(s == 0 ? QStringLiteral("LA") : QStringLiteral("LA2"), label);
    if (s == 0)
        lg.legendLabels[size_t(k)] = label;
}

// Reads one series into row `s` of the data table from the recordsets of its files in date
// order; returns its point count. A running balance starts again from nothing in the working
// year's file: its opening entry carries the balance the archive closed with.
int readSeries(const std::vector<std::shared_ptr<db::Recordset>> &files, int s, double carry, bool running,
               const ReadProgress &progress)
{
    auto &g = graphs::graph();
    int k = 0;
    QString previous;
    for (size_t f = 0; f < files.size(); ++f) {
        const auto &r = files[f];
        db::Recordset &rs = *r;
        if (rs.EOF())
            continue;
        core::runState().stopRequested = false;
        if (progress)
            progress(r);
        if (f > 0)
            carry = 0;
        while (!rs.EOF() && !core::runState().stopRequested) {
            try {
                const QString label = vb::CStr(rs.Fields(QStringLiteral("leto")).Value()) + QLatin1Char('/')
                    + vb::CStr(rs.Fields(QStringLiteral("mesec")).Value());
                if (label != previous) {
                    ++k;
                    previous = label;
                    addPoint(s, k, label);
                    if (running)
                        g.graphGD.at(s, k) = vb::Variant(carry);
                }
                if (k > 0) {
                    const double point = number(g.graphGD.at(s, k)) + number(rs.Fields(QStringLiteral("vsota")).Value());
                    g.graphGD.at(s, k) = vb::Variant(point);
                    if (running)
                        carry = point;
                }
            } catch (const vb::Error &) {
                // a sum or a label that cannot be added is left out; the chart is still drawn
            }
            rs.MoveNext();
        }
    }
    return k;
}

bool isOverdueRow(const GraphRow &row)
{
    return row.oznaka.startsWith(QLatin1String("KUPZ")) || row.oznaka.startsWith(QLatin1String("DOBZ"));
}

// The overdue balance of an overdue row at each month's end of a period (the period's own end
// for its last month), as the indicator's value is taken at its to-date.
int overdueSeries(LedgerQueries &q, const GraphRow &row, int s, vb::Date from, vb::Date to)
{
    const bool customers = row.oznaka.startsWith(QLatin1String("KUPZ"));
    int k = 0;
    int year = vb::Year(from), month = vb::Month(from);
    core::runState().stopRequested = false;
    while ((year < vb::Year(to) || (year == vb::Year(to) && month <= vb::Month(to)))
           && !core::runState().stopRequested) {
        const vb::Date monthEnd = vb::DateSerial(year, month + 1, 0);
        const vb::Date at = monthEnd.serial < to.serial ? monthEnd : to;
        const vb::Currency v = customers ? KUPZvsota(q, row.konto, row.strm, row.pm, row.oznaka, at)
                                         : DOBZvsota(q, row.konto, row.strm, row.pm, row.oznaka, at);
        ++k;
        addPoint(s, k, QString::number(year) + QLatin1Char('/') + QString::number(month));
        graphs::graph().graphGD.at(s, k) = vb::Variant(double(v.raw) / 10000.0);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return k;
}

} // namespace

bool buildIndicatorGraph(const GraphRow &row, const GraphPeriods &p, LedgerQueries &q, bool eurSit,
                         const ReadProgress &progress)
{
    const bool resultMode = row.oznaka == QLatin1String("GKR");
    const QString source = QStringLiteral("Kazalniki");
    const core::PeriodDates period = core::ReadPeriod(p.F, p.T, source, QStringLiteral("Obdobje od:"),
                                                      QStringLiteral("Obdobje do:"));
    const core::PeriodDates comparison =
        core::ReadPeriod(p.FP, p.TP, source, QStringLiteral("Primerjalno obdobje od:"),
                         QStringLiteral("Primerjalno obdobje do:"), QStringLiteral("primerjalno obdobje"));
    const vb::Date F = period.od, T = period.dd, FP = comparison.od, TP = comparison.dd;
    // Ledger amounts that cannot all be added are named before any point is read.
    q.requireSummable();
    // The queries write the dates read, in full, never the texts as typed.
    const QString textF = vb::typedDateText(F), textFP = vb::typedDateText(FP);
    const QString q1 =
        graphMonthQuery(1, resultMode, row.konto, row.strm, row.stran, row.pm, textF, vb::typedDateText(T));
    const QString q2 =
        graphMonthQuery(2, resultMode, row.konto, row.strm, row.stran, row.pm, textFP, vb::typedDateText(TP));

    const bool running = !resultMode && (row.stran == QLatin1String("S") || row.stran == QLatin1String("Z"));
    double open1 = 0, open2 = 0;
    if (running) {
        // The stored opening counts only when it was computed for this from-date and read from
        // the same year's file as the months: the window reads the opening up to the day before
        // the from-date, which for 1 January is the archive's closing balance, while the months
        // of the working year start with the year's own opening entry.
        if (flagOf(row.aktualen) && !row.datumod.isNull() && !row.datumod.isEmpty()
            && qint64(vb::CDate(row.datumod).serial) == qint64(F.serial)
            && sameLedgerFile(vb::Date{F.serial - 1}, T))
            open1 = double(core::NzCurrency(row.nadan).raw) / 10000.0;
        else
            open1 = opening(q, row, textF, F);
        open2 = opening(q, row, textFP, FP);
    }

    auto &g = graphs::graph();
    auto &lg = graphs::legend();
    auto startGraph = [&] {
        graphs::ResetGraphDefinition();
        lg.legendTitles[1] = QStringLiteral("Leto/mesec");
        lg.legendTitles[2] = QStringLiteral("V obdobju");
        lg.legendTitles[3] = QStringLiteral("Primerjava");
        g.graphGD.makeTable(1, 10);
        lg.legendLabels.assign(32, QString());
    };

    int n1 = 0, n2 = 0;
    if (!resultMode && isOverdueRow(row)) {
        // An overdue balance is a figure at a date, not a sum of the month's postings.
        startGraph();
        n1 = overdueSeries(q, row, 0, F, T);
        n2 = overdueSeries(q, row, 1, FP, TP);
    } else {
        auto rs1 = q.openPeriod(q1, F, T);
        const bool any = std::any_of(rs1.begin(), rs1.end(), [](const auto &r) { return !r->EOF(); });
        if (!any) {
            for (auto &r : rs1)
                r->Close();
            return false;
        }
        auto rs2 = q.openPeriod(q2, FP, TP);
        startGraph();
        n1 = readSeries(rs1, 0, open1, running, progress);
        n2 = readSeries(rs2, 1, open2, running, progress);
        for (auto &r : rs1)
            r->Close();
        for (auto &r : rs2)
            r->Close();
    }

    const int n = std::max(n2, n1);
    lg.legendAmounts.assign(size_t(n) + 1, vb::Currency{});
    lg.legendAmounts2.assign(size_t(n) + 1, vb::Currency{});
    if (n > g.graphGD.last2())
        g.graphGD.extendTable(n);
    // A month without postings keeps the line at the month before; an overdue balance is a
    // figure of its own in every month of its period, 0 included.
    const bool figures = !resultMode && isOverdueRow(row);
    for (int k = 1; k <= n; ++k)
        for (int s = 0; s < 2; ++s) {
            double v = number(g.graphGD.at(s, k)) / 1000.0;
            if (k > 1 && v == 0 && !(figures && k <= (s == 0 ? n1 : n2)))
                v = number(g.graphGD.at(s, k - 1));
            g.graphGD.at(s, k) = vb::Variant(v);
        }
    graphs::SetGraphItem(QStringLiteral("LG"), QStringLiteral("V obdobju"));
    graphs::SetGraphItem(QStringLiteral("LG"), QStringLiteral("Primerjava"));
    g.graphNS = -2;
    g.graphNP = int16_t(n);
    g.graphItemFlags[graphs::itemGD] = int16_t(n);
    lg.legendRowCount = n;
    lg.legendColumnCount = 2;
    graphs::SetGraphItem(QStringLiteral("GT"), QStringLiteral("LINE"));
    graphs::SetGraphItem(QStringLiteral("LT"), eurSit ? QStringLiteral("Zneski v 1000 EUR") : QStringLiteral("Zneski v 1000 SIT"));
    g.graphTitles[graphs::itemTT] = row.opis;
    g.graphItemFlags[graphs::itemTT] = 1;
    // A user limited to some cost centres is told whose cost centres the graph sums.
    const QString limited = core::userCentresCaption().toUpper();
    if (!limited.isEmpty())
        graphs::SetGraphItem(QStringLiteral("BT"), limited);
    return true;
}

} // namespace indicators
