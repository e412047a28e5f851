#pragma once
// The default overhead allocation (VGPDELITEV of both statement windows): every overhead cost
// centre whose costs exceed its revenues is closed by a revenue row "REŽIJSKI PRIHODKI" of the
// difference, and the sum of those differences is charged to the productive cost centres as
// "STROŠKI REŽIJE": each sector bears the overhead times its factor (the `faktor` of the
// sector's one-character row in NALOGI), shared inside the sector by wages. The cumulative
// window works on the month of its start date, the period window on its period table.
#include "allocation/host.h"

namespace allocation {

// The whole run, its errors shown in the error box.
void VGPDELITEV(Host &host);

} // namespace allocation
