#include "report/families.h"

namespace report {

const std::vector<ReportFamily> &reportFamilies()
{
    static const std::vector<ReportFamily> families = {
        // Ledger: open items, balances, balance-sheet forms.
        {"POR_odprte", "odprte"},
        {"POR_zapadle", "odprte"},
        {"POR_salodprte", "saldalista"},
        {"POR_saldevodprte", "saldalista"},
        {"POR_salzapadle", "saldalista"},
        {"POR_saldevzapadle", "saldalista"},
        // The turnover list and its variant of partners with a balance: one request.
        {"POR_salprometa", "salprometa"},
        {"POR_salprometa1", "salprometa"},
        {"POR_bilobrazci", "bilobrazci"},
        {"POR_biltisoc", "bilobrazci"},
        // Sales and stock.
        {"POR_IZDPOST", "izdaje po postavkah"},
        {"POR_IZDART", "izdaje po artiklih"},
        {"POR_IZDmat", "izdaje materiala"},
        {"POR_IZDREKAP", "rekapitulacija izdaj"},
        {"POR_FK", "fakture"},
        {"POR_invlista", "inventurna lista"},
        // Partners, letters (every POR_DOPIS* template is a family of its own), agreements.
        {"POR_SIFPART", "partnerji"},
        {"POR_DOPIS", "dopis"},
        {"DOK_DOG", "dogovori"},
        // Plans.
        {"POR_plan", "plan"},
        {"POR_aplan", "analitika plana"},
        // Statements of the cost centres.
        {"POR_realizacija", "realizacija"},
        {"POR_Krealizacija", "komunalna realizacija"},
        {"POR_OBOL1", "obol"},
        {"POR_OBOLP", "primerjava obol"},
        {"POR_OBOLPOR", "obol po stroskovnih mestih"},
    };
    return families;
}

QString reportRunOf(const QString &name)
{
    const ReportFamily *best = nullptr;
    for (const ReportFamily &f : reportFamilies()) {
        const QString family = QString::fromLatin1(f.name);
        if (name.startsWith(family, Qt::CaseInsensitive) && (!best || qstrlen(best->name) < qstrlen(f.name)))
            best = &f;
    }
    return best ? QString::fromLatin1(best->run) : QString();
}

bool definitionOfAnotherRun(const QString &family, const QString &fileName)
{
    // A file no family claims is one of the family's own; a family the table does not know is
    // fed by a run of its own.
    const QString owner = reportRunOf(fileName);
    return !owner.isEmpty() && owner != reportRunOf(family);
}

} // namespace report
