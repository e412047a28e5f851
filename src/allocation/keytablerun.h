#pragma once
// The key-table allocation ("KVT") of both statement windows: KVTDELITEV.
#include "allocation/host.h"

namespace allocation {

// Closes the overhead centres of the month (cumulative window) or the period (period window)
// and charges their cost by the key rows of Delitev and the general keys KLJUČ 1..3; then the
// window rebuilds its statement and refills its grid. Errors show the error box; what was
// written before stays.
void KVTDELITEV(Host &host);

} // namespace allocation
