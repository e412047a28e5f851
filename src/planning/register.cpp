#include "planning/register.h"

#include "planning/vplan.h"
#include "shell/windowregistry.h"

namespace planning {

void registerWindows()
{
    registerCostPlanWindow();
}

} // namespace planning
