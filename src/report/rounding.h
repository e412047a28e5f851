#pragma once
// The rounding of amounts behind the "!" operator of the expressions.
#include "platform/vb/variant.h"

namespace report {

// ndec 50: to the nearest half unit (x.25 and up to x.5, x.75 and up to x+1, from the hundredths
// rounded half to even). Otherwise to round(ndec) decimals, exactly in decimal arithmetic, halves
// toward +infinity. A negative number of decimals raises error 5.
vb::Currency Ozaokrozi(vb::Currency Z, double ndec);

} // namespace report
