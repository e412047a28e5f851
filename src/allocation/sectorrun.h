#pragma once
// The sector allocation (VGPsektorDELITEV of both statement windows): inside each sector (the
// cost centres whose code begins with 2 to 6) the overhead centres (`faktor3` above 0) whose
// costs exceed their revenues are closed by a revenue row "PRIHODKI REŽIJE SEK.", and the
// sector's deficit is charged to its bearing centres (`faktor3` 0) as "STROŠKI REŽIJE SEK.",
// half by wages and half by revenues. A half whose base is nothing counts as 0.00.
#include "allocation/host.h"

namespace allocation {

// The whole run, its errors shown in the error box.
void VGPsektorDELITEV(Host &host);

} // namespace allocation
