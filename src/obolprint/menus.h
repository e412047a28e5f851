#pragma once
// The print entries of the statement windows' menu "Obol": they preset and show the dialogs.
namespace obol {
class StatementWindow;
}

namespace obolprint {

class IzpisObol;
class IzpisObolMas;
class IzpisObolPor;

// "&Tiskaj" and "&Masovni izpis" of either statement window, and "Izpis po&ročila" of the
// cumulative window; each returns the dialog it showed.
IzpisObol *menutiskaj(obol::StatementWindow &w);
IzpisObolMas *mnuMASizpis(obol::StatementWindow &w);
IzpisObolPor *mnuportisk(obol::StatementWindow &w);

} // namespace obolprint
