#pragma once
// Cells, texts at the pen, character rules and column separators.
#include "report/engine.h"

#include <QString>

namespace report {

// One cell: the text in the column at X, s wide, by the overflow mode of the last header;
// returns X + s + sep.
int pt(EngineState &st, QString tTXT, int X, int s, int sep);
int ptGEN(EngineState &st, QString tTXT, int X, int s, int sep);
// A text at the pen, line by line, breaking the page between lines when needed.
void PTC(EngineState &st, QString tTXT);
// A text to be printed at the pen from its left end, with line breaks put in at blanks where it
// would run past the printable area's right edge: it goes on on the next lines within the room
// to that edge (a word wider than the room is cut inside). Unchanged on a text printer.
QString brokenAtEdge(EngineState &st, const QString &txt);
void PTCgen(EngineState &st, QString tTXT);
void GENCRTA(EngineState &st, const QString &HC);
// The separators between all columns from dy down to the pen; dy and separatorTop become 0.
void SEPcrte(EngineState &st, double &dy);
// The separators after columns c1 to c2 from dy to dy1.
void SEPcrta(EngineState &st, double dy, double dy1, double c1, double c2);

} // namespace report
