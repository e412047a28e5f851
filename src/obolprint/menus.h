#pragma once
// The print entries of the statement windows' menu "Obol": they preset and show the dialogs.
namespace obol {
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

} // namespace obolprint
