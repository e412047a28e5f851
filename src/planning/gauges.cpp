/*
 * Turns amounts and dates that may be missing into gauge readings and a critical flag. A missing
 * actual amount counts 0 in the gauge, whereas isCritical() compares only values that are present.
 */
#include "planning/gauges.h"

#include "core/tols.h"
#include "platform/vb/convert.h"

#include <cmath>

namespace planning {

namespace {

bool present(const vb::Variant &v) { return !v.isNull() && !v.isEmpty(); }

double amount(const vb::Variant &v) { return core::NzCurrency(v).toDouble(); }

} // namespace

GaugeReading amountGauge(const vb::Variant &actual, const vb::Variant &plan)
{
    const double a = amount(actual);
    GaugeReading g;
    double divisor = a;
    if (present(plan) && amount(plan) > a)
        divisor = amount(plan);
    else
        g.red = true;
    // The divisor is never below a positive actual amount, so the value stays within 0 to 100; the
    // test also avoids 0 / 0. Actual 50 against plan 200 gives 25.
    if (a > 0)
        g.value = int(std::floor(a / divisor * 100.0));
    return g;
}

GaugeReading timeGauge(const vb::Variant &opened, const vb::Variant &planEnd, vb::Date today)
{
    if (!present(opened) || !present(planEnd))
        return {};
    // Dropping the time of day leaves whole days: one day elapsed of four gives 25, and the
    // planned end counts as in time until midnight.
    const double start = std::floor(vb::CDate(opened).serial);
    const double d = std::floor(vb::CDate(planEnd).serial) - start;
    const double e = std::floor(today.serial) - start;
    if (d >= 0 && e >= 0 && e <= d) {
        if (d == 0)
            return {100, false}; // the planned time is used up, not passed
        return {int(std::floor(e / d * 100.0)), false};
    }
    return {100, true};
}

bool isCritical(const vb::Variant &pstroski, const vb::Variant &pprihodki, const vb::Variant &stroski,
                const vb::Variant &prihodki)
{
    auto greater = [](const vb::Variant &a, const vb::Variant &b) {
        return present(a) && present(b) && vb::CCur(a) > vb::CCur(b);
    };
    const vb::Variant zero(vb::Currency{});
    return (greater(pstroski, zero) && greater(stroski, pstroski))
        || (greater(pprihodki, zero) && greater(stroski, prihodki));
}

} // namespace planning
