/*
 * Keeps the program's single hand-over, created on first use and reset in place.
 */
#include "report/handover.h"

namespace report {

Handover &handover()
{
    static Handover h;
    return h;
}

void resetHandover()
{
    handover() = Handover{};
}

} // namespace report
