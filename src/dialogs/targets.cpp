/*
 * Keeps one program-wide Targets object, created on the first call.
 */
#include "dialogs/targets.h"

#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"

namespace dialogs {

Targets &targets()
{
    static Targets t;
    return t;
}

} // namespace dialogs
