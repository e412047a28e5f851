// The ranked graphs: the nine largest groups one by one, every further group in slot 10
// ("OSTALO"); one pie, two pies side by side, or bars by cost centre.
#include "graphs/graffill.h"

#include "graphs/io.h"
#include "graphs/modruk.h"

#include "core/globals.h"
#include "core/tols.h"
#include "core/userlevel.h"

#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace graphs {
namespace {

const QString kAmount = QStringLiteral("###,###,###0.00");

QString currencyWord(bool eur) { return eur ? QStringLiteral("EUR") : QStringLiteral("SIT"); }

// Makes v[row] valid and leaves spare room, so that adding rows one by one seldom resizes. With 31
// entries the last index is 30; row 31 makes 63 entries, up to index 62. Nothing is ever shrunk.
template <typename T>
void growTo(std::vector<T> &v, int row)
{
    if (static_cast<int>(v.size()) - 1 < row)
        v.resize(static_cast<size_t>(2 * row + 1));
}

} // namespace

// Title 1 belongs to the key, 2 to legendAmounts and 3 to legendAmounts2. The order in mode "R"
// therefore has to match what fillRanked stores: costs first by cost centre, revenues first
// otherwise. With a single amount, title 3 is left as it was.
void legendTitlesRanked(GraphKind kind, QChar mode, bool eur)
{
    LegendTable &L = legend();
    L.legendColumnCount = 1;
    L.legendTitles[1] = kind == GraphKind::STRM ? QStringLiteral("STROŠKOVNO MESTO") : QStringLiteral("KONTO");
    L.legendRowCount = 0;
    const QString revenues = QStringLiteral("Prihodki v ") + currencyWord(eur);
    const QString costs = QStringLiteral("Stroški v ") + currencyWord(eur);
    if (mode == QLatin1Char('P')) {
        L.legendTitles[2] = revenues;
    } else if (mode == QLatin1Char('O')) {
        L.legendTitles[2] = costs;
    } else if (kind == GraphKind::STRM) {
        L.legendTitles[2] = costs;
        L.legendTitles[3] = revenues;
    } else {
        L.legendTitles[2] = revenues;
        L.legendTitles[3] = costs;
    }
}

// Walks the sorted groups once or twice and fills the legend and the graph definition side by
// side. The legend gets a row for each group read, the graph at most ten slots. In mode "R"
// outside STRM the first pass fills the revenue pie and the second the cost pie, each in its own
// order. Returns false when there are no groups; by then the legend is cleared and titled, but the
// graph definition is untouched.
bool fillRanked(db::Recordset &rs, GraphKind kind, const GraphChoice &c, bool eur,
                const std::function<QString(const QString &key)> &describe,
                const std::function<void()> &beforePass)
{
    const QChar mode = c.mode;
    const bool both = mode == QLatin1Char('R');
    const bool byCentre = kind == GraphKind::STRM;
    LegendTable &L = legend();
    GraphDefinition &g = graph();

    legendTitlesRanked(kind, mode, eur);
    rs.setSort(rankSort(kind, mode, 1));
    // Rows count from 1, so index 0 stays unused and 30 rows fit before growTo has to act.
    L.legendLabels.assign(31, QString());
    L.legendAmounts.assign(31, vb::Currency{});
    L.legendAmounts2.assign(31, vb::Currency{});
    if (rs.RecordCount() == 0)
        return false;

    ResetGraphDefinition();
    // Two series need a table with rows 0 and 1 and slots up to 10. It comes after the reset,
    // which would otherwise act on the new table.
    if (both)
        g.graphGD.makeTable(1, 10);

    const int fKey = rs.fieldIndex(keyColumn(kind));
    const int fStroski = rs.fieldIndex(QStringLiteral("stroski"));
    const int fPrihodki = rs.fieldIndex(QStringLiteral("prihodki"));
    const QString word = currencyWord(eur);
    const int passes = passCount(kind, mode);
    // j numbers legend rows across both passes, k the groups within one pass. Twelve groups in two
    // passes fill rows 1 to 12 with revenues and 13 to 24 with costs, while k runs from 1 to 12
    // twice.
    int j = 0;
    int k = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass > 1)
            rs.setSort(rankSort(kind, mode, pass));
        rs.MoveFirst();
        if (beforePass)
            beforePass();
        k = 0;
        // A stop request ends the reading but not the method: labels, counts and titles are still
        // set from the groups read so far.
        while (!rs.EOF() && !core::runState().stopRequested) {
            const QString key = core::NzString(rs.fieldValue(fKey));
            // A blank key is not looked up, and without a describe function the label is the key
            // alone.
            const QString description = vb::Trim(key).isEmpty() || !describe ? QString() : describe(key);
            const vb::Currency costs = core::NzCurrency(rs.fieldValue(fStroski));
            const vb::Currency revenues = core::NzCurrency(rs.fieldValue(fPrihodki));
            ++j;
            ++k;
            // From the tenth group on, all go into slot 10; with 12 groups it sums the 10th, 11th
            // and 12th.
            const int slot = k <= 9 ? k : 10;
            growTo(L.legendLabels, j);
            growTo(L.legendAmounts, j);
            growTo(L.legendAmounts2, j);
            L.legendLabels[static_cast<size_t>(j)] = key + QLatin1Char(' ') + description;

            if (k <= 9) {
                // One pie writes its label straight into graphLG, because it carries the amount;
                // the entry count is set by hand after the loop.
                if (!both) {
                    const vb::Currency amount = mode == QLatin1Char('O') ? costs : revenues;
                    g.graphLG[static_cast<size_t>(k)] = key + QLatin1Char(' ') + description + QStringLiteral(" (")
                                                        + vb::Format(vb::Variant(amount), kAmount)
                                                        + QLatin1Char(' ') + word + QLatin1Char(')');
                } else if (!byCentre) {
                    // Labels of both pies go into one list, the second pie's after the first pie's
                    // and its OSTALO.
                    SetGraphItem(QStringLiteral("LG"), key);
                } else if (key.isEmpty()) {
                    // The label of point k must stay with point k: an empty key still adds
                    // an entry of its own (the keyword language adds none for an empty text).
                    const int count = g.graphItemFlags[itemLA] + 1;
                    growTo(g.graphLA, count);
                    g.graphLA[static_cast<size_t>(count)].clear();
                    g.graphItemFlags[itemLA] = static_cast<int16_t>(count);
                } else {
                    SetGraphItem(QStringLiteral("LA"), key);
                }
            }

            // Amounts are added, not assigned, because slot 10 is met repeatedly. The legend row j
            // always takes the group's own amount.
            if (mode == QLatin1Char('O')) {
                g.graphGD.at(slot) = vb::Variant(vb::CCur(g.graphGD.at(slot)) + costs);
                L.legendAmounts[static_cast<size_t>(j)] = costs;
            } else if (mode == QLatin1Char('P')) {
                g.graphGD.at(slot) = vb::Variant(vb::CCur(g.graphGD.at(slot)) + revenues);
                L.legendAmounts[static_cast<size_t>(j)] = revenues;
            } else if (byCentre) {
                // Bars are drawn in thousands, as the left title says: costs of 2500000 become
                // 2500. The legend keeps the full amount. Row 0 is costs here but revenues in the
                // two pies, and the series names set below follow the same order.
                g.graphGD.at(0, slot) = vb::Variant(vb::CDbl(g.graphGD.at(0, slot)) + costs.toDouble() / 1000);
                g.graphGD.at(1, slot) = vb::Variant(vb::CDbl(g.graphGD.at(1, slot)) + revenues.toDouble() / 1000);
                L.legendAmounts[static_cast<size_t>(j)] = costs;
                L.legendAmounts2[static_cast<size_t>(j)] = revenues;
            } else if (pass == 1) {
                g.graphGD.at(0, slot) = vb::Variant(vb::CCur(g.graphGD.at(0, slot)) + revenues);
                L.legendAmounts[static_cast<size_t>(j)] = revenues;
            } else {
                g.graphGD.at(1, slot) = vb::Variant(vb::CCur(g.graphGD.at(1, slot)) + costs);
                L.legendAmounts2[static_cast<size_t>(j)] = costs;
            }
            rs.MoveNext();
        }
        // Runs after the loop because the total in slot 10 is complete only then, and inside the
        // pass so that each pie gets its own entry. Exactly ten groups also give OSTALO, with a
        // single group in it.
        if (k > 9) {
            if (!both)
                g.graphLG[10] = QStringLiteral("OSTALO (") + vb::Format(g.graphGD.at(10), kAmount) + QLatin1Char(' ')
                                + word + QLatin1Char(')');
            else if (!byCentre)
                SetGraphItem(QStringLiteral("LG"), QStringLiteral("OSTALO"));
            else
                SetGraphItem(QStringLiteral("LA"), QStringLiteral("OSTALO"));
        }
    }

    // k is the count of the last pass. Four groups give 4 slots, twelve give 10.
    const int n = std::min(k, 10);
    if (!both) {
        g.graphNS = static_cast<int16_t>(n);
        g.graphNP = 1;
        // The labels were written without SetGraphItem, so their count is set here.
        g.graphItemFlags[itemLG] = static_cast<int16_t>(n);
        SetGraphItem(QStringLiteral("GT"), QStringLiteral("2DPIE"));
        SetGraphItem(QStringLiteral("LT"), QString());
    } else if (!byCentre) {
        g.graphNS = static_cast<int16_t>(n);
        g.graphNP = -2;
        SetGraphItem(QStringLiteral("LA"), QStringLiteral("PRIHODKI"));
        SetGraphItem(QStringLiteral("LA"), QStringLiteral("STROŠKI/ODHODKI"));
        SetGraphItem(QStringLiteral("GT"), QStringLiteral("2DPIE"));
    } else {
        // The roles are swapped against the pies: the groups are points here and the two amounts
        // are the sets.
        g.graphNS = -2;
        g.graphNP = static_cast<int16_t>(n);
        SetGraphItem(QStringLiteral("LG"), QStringLiteral("STROŠKI"));
        SetGraphItem(QStringLiteral("LG"), QStringLiteral("PRIHODKI"));
        SetGraphItem(QStringLiteral("LT"), eur ? QStringLiteral("V 1000 EUR") : QStringLiteral("V 1000 sit"));
        SetGraphItem(QStringLiteral("GT"), QStringLiteral("2DBAR"));
    }
    // Counts the rows of both passes, so two pies list each group twice, once with its revenues
    // and once with its costs.
    L.legendRowCount = j;
    L.legendColumnCount = both ? 2 : 1;

    // Titles.
    static const char *const top[3][3] = {
        {"STROŠKI PO VRSTAH", "PRIHODKI PO VRSTAH ", "PRIHODKI IN STROŠKI PO VRSTAH"},
        {"STROŠKI PO STROŠKOVNIH MESTIH", "PRIHODKI PO STROŠKOVNIH MESTIH", "PRIHODKI IN STROŠKI PO STROŠKOVNIH MESTIH"},
        {"STROŠKI PO KONTIH", "PRIHODKI PO KONTIH", "PRIHODKI IN STROŠKI PO KONTIH"},
    };
    // Row and column follow the order of the table above: VS, STRM, KONTI down and costs,
    // revenues, both across.
    const int row = kind == GraphKind::VS ? 0 : kind == GraphKind::STRM ? 1 : 2;
    const int col = mode == QLatin1Char('O') ? 0 : mode == QLatin1Char('P') ? 1 : 2;
    g.graphTitles[itemTT] = QString::fromUtf8(top[row][col]);
    g.graphItemFlags[itemTT] = 1;
    QString bottom = mode == QLatin1Char('P') ? QStringLiteral("VSI PRIHODKI") : QStringLiteral("VSI STROŠKI");
    if (byCentre) {
        if (c.stm == 2)
            bottom += QStringLiteral(" - 1 NIVO STROŠKOVNIH MEST");
        else if (c.stm == 4)
            bottom += QStringLiteral(" - IZBRANA STROŠKOVNA MESTA");
    } else {
        if (c.konto == 1)
            bottom += QStringLiteral(" - RAZREDI KONTOV ");
        else if (c.konto == 2)
            bottom += QStringLiteral(" - IZBRANI KONTI ");
    }
    // A user limited to some cost centres is told whose cost centres the graph sums.
    const QString limited = core::userCentresCaption().toUpper();
    if (!limited.isEmpty())
        bottom += QStringLiteral(" - ") + limited;
    SetGraphItem(QStringLiteral("BT"), bottom);
    return true;
}

} // namespace graphs
