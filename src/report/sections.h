#pragma once
// The section interpreter: executes one section of the definition file on the output
// (SEKCIJA) or for the export channels (XSEKCIJA), opens a section's own query (SQLvSEKCIJI),
// applies a parameter section (PARSET), sends escape codes (poslji_ESC) and prints the page
// header (DOKglava). Errors end the section and reach the caller naming the file and section.
#include "report/engine.h"

#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace report {

// `PISIPOLJA`: the caller's switch whether the record's column fields are printed; the
// section's conditions write it.
void SEKCIJA(EngineState &st, const QString &se, bool &PISIPOLJA);
void SEKCIJA(EngineState &st, const QString &se);
void XSEKCIJA(EngineState &st, const QString &se, bool &PISIPOLJA);
void XSEKCIJA(EngineState &st, const QString &se);
void SQLvSEKCIJI(EngineState &st, const QString &se, int i);

// A text of a section that the section places at a column of the level (L<n>, C<n>, S<n>), as
// the export writes it.
struct ColumnText {
    int column = 0;
    QString text;            // the text with its value appended
    bool valueAlone = false; // no text of its own and a value plain or formatted: `value`, `format`
    vb::Variant value;
    QString format;          // empty: the value without a format
};
// The texts of section `se` placed at columns, with the current record's values: the line the
// section prints in place of the record's columns.
std::vector<ColumnText> exportColumnTexts(EngineState &st, const QString &se);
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
