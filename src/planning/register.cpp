#include "planning/register.h"

#include "planning/vplananalitika.h"
#include "shell/windowregistry.h"

namespace planning {

void registerWindows()
{
    registerAnalyticPlanWindow();
}

} // namespace planning
