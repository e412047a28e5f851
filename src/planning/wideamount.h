#pragma once
// Sums and products of amounts taken in a wider integer (the amount's ten-thousandths), so that
// one an amount cannot hold is seen as such instead of ending the calculation.
#include <cstdint>

namespace planning {

using WideAmount = __int128;

inline bool fitsAmount(WideAmount w) { return w >= WideAmount(INT64_MIN) && w <= WideAmount(INT64_MAX); }

} // namespace planning
