#include "ledger_reports/register.h"

#include "ledger_reports/izpis_odprtih.h"
#include "ledger_reports/izpis_salodprtih.h"
#include "shell/windowregistry.h"

namespace ledger_reports {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Izpis_odprtih"), [] { return new Izpis_odprtih; });
    shell::registerWindow(QStringLiteral("Izpis_salodprtih"), [] { return new Izpis_salodprtih; });
    shell::registerWindow(QStringLiteral("Izpis_salprometa"), [] { return new Izpis_salprometa; });
}

} // namespace ledger_reports
