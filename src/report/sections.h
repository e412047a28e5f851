#pragma once
// The section interpreter: executes one section of the definition file on the output
// (SEKCIJA) or for the export channels (XSEKCIJA), opens a section's own query (SQLvSEKCIJI),
// applies a parameter section (PARSET), sends escape codes (poslji_ESC) and prints the page
// header (DOKglava). Errors end the section and reach the caller naming the file and section.
#include "report/engine.h"

#include <QString>

namespace report {

// `PISIPOLJA`: the caller's switch whether the record's column fields are printed; the
// section's conditions write it.
void SEKCIJA(EngineState &st, const QString &se, bool &PISIPOLJA);
void SEKCIJA(EngineState &st, const QString &se);
void XSEKCIJA(EngineState &st, const QString &se, bool &PISIPOLJA);
void XSEKCIJA(EngineState &st, const QString &se);
void SQLvSEKCIJI(EngineState &st, const QString &se, int i);
void PARSET(EngineState &st, const QString &se);
void poslji_ESC(EngineState &st, QString lt);
void DOKglava(EngineState &st);

// The text a value list T<i>V appends, and its drawing mode; `rest` keeps the items after the
// mode (the letter pitch of "+", the frame edges of "RTF").
struct ValueListResult {
    QString text;
    QString mode;
    QString rest;
    QString expression; // the first item (the content of an "RTF" block)
};
ValueListResult valueList(EngineState &st, QString lt, bool forExport);

} // namespace report
