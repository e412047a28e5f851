#include "app/allwindows.h"

#include "allocation/keysregister.h"
#include "allocation/register.h"
#include "codelists/register.h"
#include "codelists/sessionwriterule.h"
#include "communication/register.h"
#include "dialogs/install.h"
#include "graphs/rukgrafi.h"
#include "indicators/rukkazalniki.h"
#include "ledger_reports/register.h"
#include "obol/zevobol.h"
#include "oboledit/register.h"
#include "obolprint/register.h"
#include "partners/register.h"
#include "planning/register.h"
#include "sales_reports/register.h"
#include "shell/vobdobje.h"

namespace app {

void registerAllWindows()
{
    graphs::registerWindows();
    indicators::registerWindows();
    codelists::registerWindows();
    // What a limited user may write: the catalogue's tables, for the database layer.
    codelists::registerSessionWriteRule();
    partners::registerWindows();
    communication::registerWindows();
    obol::registerWindows();
    oboledit::registerWindows();
    obolprint::registerWindows();
    allocation::registerWindows();
    ledger_reports::registerWindows();
    sales_reports::registerWindows();
    planning::registerWindows();
    allocation::registerKeysWindow();
    shell::registerVobdobje();
    // The lookup list of a grid cell serves the tasks grid.
    dialogs::installDialogHooks();
}

} // namespace app
