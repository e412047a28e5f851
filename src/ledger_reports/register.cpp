#include "ledger_reports/register.h"

#include "ledger_reports/izpis_odprtih.h"
#include "shell/windowregistry.h"

namespace ledger_reports {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Izpis_odprtih"), [] { return new Izpis_odprtih; });
}

} // namespace ledger_reports
