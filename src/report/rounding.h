#pragma once
// The rounding of amounts behind the "!" operator of the expressions, and amounts held as
// doubles.
#include "platform/vb/variant.h"

namespace report {

// ndec 50: to the nearest half unit (x.25 and up to x.5, x.75 and up to x+1, from the hundredths
// rounded half to even). Otherwise to round(ndec) decimals, exactly in decimal arithmetic, halves
// toward +infinity. A negative number of decimals raises error 5.
vb::Currency Ozaokrozi(vb::Currency Z, double ndec);

// A number held as a double that is a whole number of ten-thousandths, within what a double
// holds (as every amount is, a sum of amounts the database gives as a double included): the
// amount itself, exact, to be printed and added as the amount it is and not to the 15 digits of
// a double ("12.345.678.901.234,56", never "...234,60"). Any other value as it is.
vb::Variant exactAmount(const vb::Variant &v);

} // namespace report
