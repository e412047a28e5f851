#pragma once
// The print entries of the statement windows' menu "Obol": they preset and show the dialogs.
namespace obol {
class RukObol;
class ZevObol;
}

namespace obolprint {

class IzpisObol;
class IzpisObolMas;
class IzpisObolPor;

// "&Tiskaj", "&Masovni izpis" and "Izpis &poročila" of the cumulative window; each returns the
// dialog it showed.
IzpisObol *menutiskaj(obol::ZevObol &w);
IzpisObolMas *mnuMASizpis(obol::ZevObol &w);
IzpisObolPor *mnuportisk(obol::ZevObol &w);
// "&Tiskaj" and "&Masovni izpis" of the period window.
IzpisObol *menutiskaj(obol::RukObol &w);
IzpisObolMas *mnuMASizpis(obol::RukObol &w);

} // namespace obolprint
