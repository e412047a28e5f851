/*
 * Binds six window names to factories in the shell's registry; a window is constructed when its
 * factory runs, not at registration. The names sifKUPZ and sifdobZ share the class
 * OpenItemsWindow, opened through its summary constructor and told apart by the side passed.
 */
#include "ledger_reports/register.h"

#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/izpis_odprtih.h"
#include "ledger_reports/izpis_salodprtih.h"
#include "ledger_reports/openitems.h"
#include "shell/windowregistry.h"

namespace ledger_reports {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Izpis_odprtih"), [] { return new Izpis_odprtih; });
    shell::registerWindow(QStringLiteral("Izpis_salodprtih"), [] { return new Izpis_salodprtih; });
    shell::registerWindow(QStringLiteral("Izpis_salprometa"), [] { return new Izpis_salprometa; });
    shell::registerWindow(QStringLiteral("Izpis_bilobrazcev"), [] { return new Izpis_bilobrazcev; });
    shell::registerWindow(QStringLiteral("sifKUPZ"), [] { return new OpenItemsWindow(Side::Customers); });
    shell::registerWindow(QStringLiteral("sifdobZ"), [] { return new OpenItemsWindow(Side::Suppliers); });
}

} // namespace ledger_reports
