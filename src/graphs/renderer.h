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

// Empties the graph definition (no series, no points, no titles) and the chart with it, so that
// a graph of a period without data does not leave the previous one on screen.
void clearGraph(chart::ChartControl &chart, bool legendTicked, ChartWindow window);

} // namespace graphs
