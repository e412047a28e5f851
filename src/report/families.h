#pragma once
// The report families the program's windows hand to the report printer. A family lists the
// definitions whose names begin with its name (its own variants: POR_OBOL1.INI, POR_invlista1.INI
// …), except the definitions of a longer family that another run feeds: "POR_OBOLP" (the
// comparison sheet) does not offer "POR_OBOLPOR*.INI" (the report by cost centres), which needs
// data the comparison does not hand over.
#include <QString>

#include <vector>

namespace report {

struct ReportFamily {
    const char *name; // the name a window hands over (ImeIzpisa), or the stem of a family of names
    const char *run;  // the run that feeds it: families of one run take each other's definitions
};

// Every family the program hands over, with its run.
const std::vector<ReportFamily> &reportFamilies();

// The run of a family or of a definition file's name: that of the longest family name it begins
// with (letter case aside); empty when it begins with none.
QString reportRunOf(const QString &name);

// True when the definition file `fileName` belongs to a family that another run than that of
// `family` feeds, so `family` must not offer it.
bool definitionOfAnotherRun(const QString &family, const QString &fileName);

} // namespace report
