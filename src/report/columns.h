#pragma once
// Column tables of the body levels (POLJA<n>): widths from the headers, and the column header.
#include "report/engine.h"

#include <QString>

namespace report {

// The number of columns of a level: its key NP with the report's parameters put in (a definition
// may take the count from the caller, "NP=#P3#"). The print run and the exports read it alike.
int levelColumnCount(EngineState &st, const QString &se);
void DOKPostaviSirine(EngineState &st, const QString &se);
void GENpostavisirine(EngineState &st, const QString &se);
// Left edge, right edge and centre of every column, from the widths and the gap.
void setColumnEdges(EngineState &st);
void dokPolja(EngineState &st, const QString &se);
void GENPOLJA(EngineState &st, const QString &se);
// A group title centred over columns c1 to c2 of the header, on an opaque background.
void gltext(EngineState &st, double dy0, QString text, int Vr, int c1, int c2, double fs, bool PODCRTANO);

} // namespace report
