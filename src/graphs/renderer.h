#pragma once
// The chart renderer (RISIgraf of the two chart windows): puts the graph definition on a
// chart control. It only reads the definition.
#include "platform/chart/chartcontrol.h"

namespace graphs {

enum class ChartWindow {
    Graphs,     // the graphs window: point labels of one level as stored, no guard
    FullScreen, // the full-screen chart: two label levels, trimmed; a failing step after the
                // values is skipped and drawing goes on
};

// Draws the definition; `legendTicked` is the window's "Legende" box.
void RISIgraf(chart::ChartControl &chart, bool legendTicked, ChartWindow window);

} // namespace graphs
