#pragma once
// The municipal-utility ("KOMUNALA") runs of the cumulative window.
#include "allocation/host.h"
#include "allocation/utility.h"

namespace allocation {

// One month in the stages internal overhead (R), key table (K) and sectors (S):
// komunalaDELITEVsEKTORJA (revenue basis) and komunalaDELITEVsEKTORJASTR (cost basis).
void utilityMonthly(Host &host, UtilityBasis basis);
// The corrections over the months of the period: komunalakumpopravek and
// komunalakumpopravekSTR.
void utilityCorrections(Host &host, UtilityBasis basis);
// The year to date in the stages key, sectors, internal overhead (komunalaDELITEV2012), or one
// month with the month rebuilt between the stages (komunalaDELITEV2).
void utilityYearToDate(Host &host, bool oneMonth);

} // namespace allocation
