// The monthly graph: every month with postings is one point.
#include "graphs/graffill.h"

#include "graphs/io.h"
#include "graphs/modruk.h"

#include "core/globals.h"
#include "core/tols.h"
#include "core/userlevel.h"

#include "platform/db/recordset.h"
#include "platform/vb/convert.h"

namespace graphs {
namespace {

vb::Currency sumOf(const vb::Variant &v) { return core::NzCurrency(v); }

// Works in Currency, so the sums add up in fixed-point decimals and not in binary fractions.
vb::Variant add(const vb::Variant &slot, vb::Currency amount)
{
    return vb::Variant(vb::CCur(slot) + amount);
}

} // namespace

// Mode P shows revenues and R shows costs then revenues, the order in which fillMonthly fills
// legendAmounts and legendAmounts2. Any other mode shows costs alone.
void legendTitlesMonthly(QChar mode)
{
    LegendTable &L = legend();
    L.legendTitles[1] = QStringLiteral("Leto/mesec");
    if (mode == QLatin1Char('P')) {
        L.legendTitles[2] = QStringLiteral("Prihodki");
    } else {
        L.legendTitles[2] = QStringLiteral("Stroški");
        if (mode == QLatin1Char('R'))
            L.legendTitles[3] = QStringLiteral("Prihodki");
    }
}

bool fillMonthly(db::Recordset &rs, const GraphChoice &c, bool eur, const std::function<void()> &beforeWalk)
{
    const QChar mode = c.mode;
    const bool both = mode == QLatin1Char('R');
    LegendTable &L = legend();
    legendTitlesMonthly(mode);
    // Slot 0 stays unused; positions 1 to 30 fit before the walk has to enlarge the list.
    L.legendLabels.assign(31, QString());
    // Tested before ResetGraphDefinition, so an empty result leaves the current graph as it was,
    // while the legend already has its new titles and blank labels.
    if (rs.RecordCount() == 0) {
        L.legendRowCount = 0;
        return false;
    }

    GraphDefinition &g = graph();
    ResetGraphDefinition();
    // First index 0 holds costs and 1 holds revenues; the second index is the month's position,
    // counted from 1.
    if (both)
        g.graphGD.makeTable(1, 10);
    rs.MoveFirst();
    if (beforeWalk)
        beforeWalk();

    const int fLeto = rs.fieldIndex(QStringLiteral("leto"));
    const int fMesec = rs.fieldIndex(QStringLiteral("mesec"));
    const int fStroski = rs.fieldIndex(QStringLiteral("stroski"));
    const int fPrihodki = rs.fieldIndex(QStringLiteral("prihodki"));
    QString previous;
    int i = 0;
    while (!rs.EOF() && !core::runState().stopRequested) {
        const QString label = vb::CStr(rs.fieldValue(fLeto)) + QLatin1Char('/') + vb::CStr(rs.fieldValue(fMesec));
        // Compared with the preceding row only, so a month's rows must stand together. Rows
        // 2005/1, 2005/1, 2005/2 give positions 1, 1, 2; a month without rows gets no point.
        if (label != previous) {
            ++i;
            previous = label;
            if (both) {
                // Grows to double the position needed: with 10 places, month 11 makes it 22.
                if (g.graphGD.last2() < i)
                    g.graphGD.extendTable(2 * i);
            } else if (g.graphGD.lastPosition() < i) {
                g.graphGD.extendList(2 * i);
            }
            // The size counts slot 0 too: 31 entries end at position 30, so month 31 resizes to
            // 63.
            if (static_cast<int>(L.legendLabels.size()) - 1 < i)
                L.legendLabels.resize(static_cast<size_t>(2 * i + 1));
            SetGraphItem(QStringLiteral("LA"), label);
            L.legendLabels[static_cast<size_t>(i)] = label;
        }
        const vb::Currency costs = sumOf(rs.fieldValue(fStroski));
        const vb::Currency revenues = sumOf(rs.fieldValue(fPrihodki));
        if (mode == QLatin1Char('O'))
            g.graphGD.at(i) = add(g.graphGD.at(i), costs);
        else if (mode == QLatin1Char('P'))
            g.graphGD.at(i) = add(g.graphGD.at(i), revenues);
        else {
            g.graphGD.at(0, i) = add(g.graphGD.at(0, i), costs);
            g.graphGD.at(1, i) = add(g.graphGD.at(1, i), revenues);
        }
        rs.MoveNext();
    }

    // Whole amounts in the legend, thousands on the chart.
    L.legendAmounts.assign(static_cast<size_t>(i + 1), vb::Currency{});
    if (both)
        L.legendAmounts2.assign(static_cast<size_t>(i + 1), vb::Currency{});
    // The legend must take its amount before the division overwrites the slot: 1234567 stays whole
    // there and becomes 1234.567 on the chart.
    for (int p = 1; p <= i; ++p) {
        if (both) {
            const vb::Currency a = vb::CCur(g.graphGD.at(0, p));
            const vb::Currency b = vb::CCur(g.graphGD.at(1, p));
            L.legendAmounts[static_cast<size_t>(p)] = a;
            L.legendAmounts2[static_cast<size_t>(p)] = b;
            g.graphGD.at(0, p) = vb::Variant(a.toDouble() / 1000);
            g.graphGD.at(1, p) = vb::Variant(b.toDouble() / 1000);
        } else {
            const vb::Currency a = vb::CCur(g.graphGD.at(p));
            L.legendAmounts[static_cast<size_t>(p)] = a;
            g.graphGD.at(p) = vb::Variant(a.toDouble() / 1000);
        }
    }

    // Costs come first, matching row 0 of the table.
    if (mode != QLatin1Char('P'))
        SetGraphItem(QStringLiteral("LG"), QStringLiteral("STROŠKI"));
    if (mode != QLatin1Char('O'))
        SetGraphItem(QStringLiteral("LG"), QStringLiteral("PRIHODKI"));

    // ApplyToGraphControl sends NumSets only for a positive count, so the -2 of the two-row table
    // is not passed on.
    g.graphNS = both ? -2 : 1;
    g.graphNP = static_cast<int16_t>(i);
    // The values went straight into graphGD, so their count is set here. Saving a plain list stops
    // at this count and leaves out the spare places made by doubling.
    g.graphItemFlags[itemGD] = static_cast<int16_t>(i);
    L.legendRowCount = i;
    L.legendColumnCount = both ? 2 : 1;

    SetGraphItem(QStringLiteral("GT"), QStringLiteral("LINE"));
    SetGraphItem(QStringLiteral("LT"), eur ? QStringLiteral("Zneski v 1000 EUR") : QStringLiteral("Zneski v 1000 sit"));
    g.graphTitles[itemTT] = mode == QLatin1Char('O')   ? QStringLiteral("STROŠKI V OBDOBJU")
                            : mode == QLatin1Char('P') ? QStringLiteral("PRIHODKI V OBDOBJU")
                                                       : QStringLiteral("PRIHODKI IN STROŠKI V OBDOBJU");
    // SaveGraphFile and ApplyToGraphControl pass over a title whose flag is not above zero.
    g.graphItemFlags[itemTT] = 1;
    // A user limited to some cost centres is told whose cost centres the graph sums.
    const QString limited = core::userCentresCaption().toUpper();
    QString centres = c.stm == 4 ? QStringLiteral("IZBRANA STROŠKOVNA MESTA") : QStringLiteral("VSA STROŠKOVNA MESTA");
    // The user's caption replaces "all cost centres", but is appended to "selected cost centres",
    // since both limits then apply.
    if (!limited.isEmpty())
        centres = c.stm == 4 ? centres + QStringLiteral(" - ") + limited : limited;
    SetGraphItem(QStringLiteral("BT"), centres + QStringLiteral(" - VSI STROŠKI/PRIHODKI"));
    return true;
}

} // namespace graphs
