#pragma once
// The readings of the project overview's gauges: how much of the plan the costs and the
// revenues have used, and how much of the planned time has passed.
#include "platform/vb/variant.h"

#include <QColor>

namespace planning {

struct GaugeReading {
    int value = 0;
    bool red = false; // dark red; else dark blue
    QColor color() const { return red ? QColor(128, 0, 0) : QColor(0, 0, 128); }
};

// Actual amount against the plan: blue while the plan is above the actual amount (divisor the
// plan), else red (divisor the actual amount); 0 while the actual amount is not above 0.
// A missing actual amount counts 0; a missing plan is no plan.
GaugeReading amountGauge(const vb::Variant &actual, const vb::Variant &plan);
// Elapsed days against the planned days from the opening to the planned end: blue while today
// lies between them, else red 100; blue 0 when either date is missing. A project planned to end
// the day it opened shows blue 100 on that day.
GaugeReading timeGauge(const vb::Variant &opened, const vb::Variant &planEnd, vb::Date today);

// A listed project is critical when its costs pass the planned costs, or, with planned revenues,
// when its costs pass its revenues. A comparison with a missing value is not true.
bool isCritical(const vb::Variant &pstroski, const vb::Variant &pprihodki, const vb::Variant &stroski,
                const vb::Variant &prihodki);

} // namespace planning
