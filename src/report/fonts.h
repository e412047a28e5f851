#pragma once
// Font descriptions (name,size,styles) and the fonts of the report.
#include "report/engine.h"

#include <QString>

namespace report {

// Applies the description: a name; a size "+n", "-n", "*f" or points (placeholders put in),
// times `fr`, applied when above 0; styles N (clears bold, underline, italic), B, U, I in upper
// case. The character set is then 238. Errors of the output are passed over.
void NOVIFONT(EngineState &st, const QString &lt, double fr = 1.0);
// Puts the report's base font on the output.
void SETFONT(EngineState &st);
// The column font of column section `se` (never bold, underlined or italic).
void dokfont(EngineState &st, const QString &se);
// The scale of a page turned from the definition's FORMAT in the dialog: the printer's aspect
// ratio (upright paper for a lying layout narrows it, lying paper for an upright one widens it),
// else 1. The column fonts, and with them the columns, follow it; the places of the texts follow
// the sheet's room likewise (placeScale).
double turnedPageScale(EngineState &st);

} // namespace report
