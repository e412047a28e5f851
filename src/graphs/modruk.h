#pragma once
// The legend table (module Modruk): the figures behind the graph last built, shown by the
// legend window. Each writer sizes and fills it before the legend is shown; nothing resets it.
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace graphs {

struct LegendTable {
    QString legendTitles[4];                  // 1 label column, 2 and 3 the amount columns
    std::vector<QString> legendLabels;        // row r at position r
    std::vector<vb::Currency> legendAmounts;  // first amount of row r
    std::vector<vb::Currency> legendAmounts2; // second amount of row r
    int legendRowCount = 0;
    int legendColumnCount = 1;
};

LegendTable &legend();
// True while the legend window is loaded.
bool &legendShown();
// Back to the state of a program that has not drawn anything (for tests).
void clearLegend();

} // namespace graphs
