/*
 * Draws the shared graph definition on a chart control in a fixed order: old data out, type and
 * counts, values, point labels, legend, titles. The counts come before the values because the
 * value loops run to the chart's own column and row counts. clearGraph draws an emptied definition
 * the same way, then takes down the titles itself, since RISIgraf leaves a title alone when its
 * item is not set.
 */
#include "graphs/renderer.h"

#include "graphs/io.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

#include <algorithm>
#include <cstdlib>

namespace graphs {
namespace {

// Position 0 passes the check, though the callers count from 1.
const QString &textAt(const TextList &list, int i)
{
    if (i < 0 || i >= static_cast<int>(list.size()))
        vb::raise(vb::err::SubscriptOutOfRange);
    return list[static_cast<size_t>(i)];
}

} // namespace

void RISIgraf(chart::ChartControl &chart, bool legendTicked, ChartWindow window)
{
    const GraphDefinition &g = graph();
    const bool guarded = window == ChartWindow::FullScreen;
    // In the full-screen window a statement that fails is skipped (from the labels on).
    auto step = [guarded](auto &&f) {
        // Without the guard the first error leaves RISIgraf and the later parts stay undrawn; with
        // it only vb::Error is swallowed.
        if (!guarded) {
            f();
            return;
        }
        try {
            f();
        } catch (const vb::Error &) {
        }
    };

    // 1. Empty the chart's data.
    if (chart.columnLabelCount() > 0)
        chart.deleteColumnLabels(1, chart.columnLabelCount());
    if (chart.columnCount() > 0)
        chart.deleteColumns(1, chart.columnCount());
    if (chart.rowLabelCount() > 0)
        chart.deleteRowLabels(1, chart.rowLabelCount());
    if (chart.rowCount() > 0)
        chart.deleteRows(1, chart.rowCount());

    // 2.–3. Type and counts.
    const vb::Variant &type = g.graphSettingItems[itemGT];
    chart.setChartType(type.isEmpty() ? 0 : int(vb::CLng(type)));
    // The sign of a stored count is dropped, so -3 gives 3 columns.
    chart.setColumnCount(std::abs(int(g.graphNS)));
    chart.setRowCount(std::abs(int(g.graphNP)));

    // 4.–5. Values, raised to the lower limit when it is above 0.
    const double lower = g.graphItemFlags[itemYMIN] > 0 ? vb::CDbl(g.graphYMIN) : 0.0;
    for (int s = 1; s <= chart.columnCount(); ++s) {
        for (int p = 1; p <= chart.rowCount(); ++p) {
            const vb::Variant &v = g.value(s, p);
            const double d = v.isEmpty() ? 0.0 : vb::CDbl(v);
            // With a lower limit of 10, both a 4 and an empty value are drawn as 10. Without a
            // limit an empty value goes to the chart as an empty string, not as 0.
            if (d < lower && lower > 0)
                chart.setData(s, p, vb::CStr(vb::Variant(lower)));
            else
                chart.setData(s, p, v.isEmpty() ? QString() : vb::CStr(v));
        }
    }

    // 7. Point labels.
    if (g.graphItemFlags[itemLA] > 0) {
        step([&] { chart.setRowLabelCount(2); });
        const int countLA = g.graphItemFlags[itemLA];
        if (window == ChartWindow::Graphs) {
            for (int i = 1; i <= countLA; ++i)
                chart.setRowLabel(i, 1, textAt(g.graphLA, i));
        } else {
            const int countLA2 = g.graphItemFlags[itemLA2];
            const int last = std::max(countLA, countLA2);
            // Labels are counted from 1, so a list of 13 entries ends at label 12. Second-level
            // labels past the stored ones are passed over without an error.
            const int storageLA2 = static_cast<int>(g.graphLA2.size()) - 1;
            for (int i = 1; i <= last; ++i) {
                if (i <= countLA)
                    step([&] { chart.setRowLabel(i, 1, vb::Trim(textAt(g.graphLA, i))); });
                if (i <= storageLA2)
                    step([&] { chart.setRowLabel(i, 2, textAt(g.graphLA2, i)); });
            }
        }
    }

    // 8. Legend, only while the box is ticked.
    if (legendTicked) {
        step([&] { chart.setLegendVisible(true); });
        const int countLG = g.graphItemFlags[itemLG];
        if (countLG > 0)
            step([&] { chart.setColumnLabelCount(countLG > chart.columnCount() ? 2 : 1); });
        for (int i = 1; i <= countLG; ++i) {
            // Texts past the column count have no column of their own; they are read below as
            // first-level labels.
            if (i > chart.columnCount())
                break;
            step([&] {
                if (chart.columnLabelCount() == 2) {
                    // With 3 columns and 6 texts, column 1 takes text 4 on level 1 and text 1 with
                    // a comma on level 2.
                    chart.setColumnLabel(i, 1, textAt(g.graphLG, chart.columnCount() + i));
                    chart.setColumnLabel(i, 2, textAt(g.graphLG, i) + QLatin1Char(','));
                } else {
                    chart.setColumnLabel(i, 1, textAt(g.graphLG, i));
                }
            });
        }
    }

    // 9.–11. Titles, each only when its item is set.
    auto textBox = [&](chart::TextBox box, int position, const QString &text) {
        // Separate steps, so that in the full-screen window one failing setting does not cost the
        // box its others.
        step([&] { chart.setTextVisible(box, true); });
        step([&] { chart.setTextPosition(box, position); });
        step([&] { chart.setText(box, text); });
        step([&] { chart.setTextLayout(box, 0, 2, 2); });
    };
    if (g.graphItemFlags[itemTT] > 0)
        textBox(chart::TextBox::Title, chart::PositionTop, g.graphTitles[itemTT]);
    if (g.graphItemFlags[itemBT] > 0)
        textBox(chart::TextBox::Footnote, chart::PositionBottom, g.graphTitles[itemBT]);
    if (g.graphItemFlags[itemLT] > 0)
        step([&] { chart.setValueAxisTitle(g.graphTitles[itemLT]); });
}

void clearGraph(chart::ChartControl &chart, bool legendTicked, ChartWindow window)
{
    ResetGraphDefinition();
    GraphDefinition &g = graph();
    // With both counts at 0 the value loops of RISIgraf have nothing to visit.
    g.graphNS = 0;
    g.graphNP = 0;
    RISIgraf(chart, legendTicked, window);
    chart.setTextVisible(chart::TextBox::Title, false);
    chart.setTextVisible(chart::TextBox::Footnote, false);
    chart.setValueAxisTitle(QString());
}

} // namespace graphs
