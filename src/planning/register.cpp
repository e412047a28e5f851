/*
 * Registers the three planning windows by calling the registration function that belongs to each
 * of them.
 */
#include "planning/register.h"

#include "planning/rukpro.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "shell/windowregistry.h"

namespace planning {

void registerWindows()
{
    registerCostPlanWindow();
    registerOverviewWindow();
    registerAnalyticPlanWindow();
}

} // namespace planning
