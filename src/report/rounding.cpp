#include "report/rounding.h"

#include "platform/vb/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {
namespace {

// Floor division of whole numbers (toward minus infinity).
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

vb::Currency Ozaokrozi(vb::Currency Z, double ndec)
{
    constexpr int64_t unit = 10000; // one whole unit in ten-thousandths
    if (ndec == 50) {
        const int64_t whole = floorDiv(Z.raw, unit) * unit;
        const int64_t frac = Z.raw - whole; // 0 .. 9999
        // Hundredths of the fraction, halves to the even neighbour.
        int64_t f = frac / 100;
        const int64_t rest = frac % 100;
        if (rest > 50 || (rest == 50 && (f % 2) != 0))
            ++f;
        if (f >= 75)
            return vb::Currency::fromRaw(whole + unit);
        if (f >= 25)
            return vb::Currency::fromRaw(whole + unit / 2);
        return vb::Currency::fromRaw(whole);
    }
    const double n = std::nearbyint(ndec);
    if (std::isnan(n) || n < 0)
        vb::raise(vb::err::InvalidProcedureCall);
    if (n >= 4)
        return Z;
    int64_t step = 1;
    for (int i = 0; i < 4 - int(n); ++i)
        step *= 10;
    return vb::Currency::fromRaw(floorDiv(Z.raw + step / 2, step) * step);
}

vb::Variant exactAmount(const vb::Variant &v)
{
    if (v.type() != vb::VarType::Double)
        return v;
    const double d = v.doubleValue();
    if (!(std::fabs(d * 10000.0) < 9.0e18))
        return v;
    // The rounding of the double itself; a value off a ten-thousandth by more is no amount.
    const std::optional<int64_t> raw = vb::tenThousandthsOf(d);
    if (!raw || !vb::isTenThousandths(d, *raw))
        return v;
    return vb::Variant(vb::Currency::fromRaw(*raw));
}

} // namespace report
