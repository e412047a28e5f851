#include "planning/register.h"

#include "shell/windowregistry.h"

namespace planning {

void registerWindows()
{
}

} // namespace planning
