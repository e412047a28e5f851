/*
 * Hands the shell a name and a lambda for each sales and stock request window, so that a window is
 * built when its lambda is called, a new one each time; Izpisi_invliste is registered under the
 * same name its constructor gives its base class.
 */
#include "sales_reports/register.h"

#include "sales_reports/izpis_fkn.h"
#include "sales_reports/izpis_izdart.h"
#include "sales_reports/izpis_izdaje.h"
#include "sales_reports/izpis_rekapizd.h"
#include "sales_reports/izpisi_invliste.h"
#include "shell/windowregistry.h"

namespace sales_reports {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Izpis_rekapIZD"), [] { return new Izpis_rekapIZD; });
    shell::registerWindow(QStringLiteral("Izpis_fkn"), [] { return new Izpis_fkn; });
    shell::registerWindow(QStringLiteral("Izpis_izdart"), [] { return new Izpis_izdart; });
    shell::registerWindow(QStringLiteral("Izpis_izdaje"), [] { return new Izpis_izdaje; });
    shell::registerWindow(QStringLiteral("Izpisi_invliste"), [] { return new Izpisi_invliste; });
}

} // namespace sales_reports
