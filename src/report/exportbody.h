#pragma once
// The body of an export document, one walk for the spreadsheet and the CSV file: the levels with
// their columns and captions, the records of a level with their sections, the rows of a record's
// group, and the cells of a value line with the column sums. What each format puts down (its
// columns, its caption line or row, its value line or row) comes through its row writer.
#include "report/exportrun.h"

#include "platform/vb/variant.h"

#include <QString>

namespace report {

// One cell of a value line as the level's value list makes it.
struct ExportCell {
    enum class Kind {
        LeftOut,   // level 1 while the caller asks for no items: nothing is written
        Plain,     // no format: the value as it comes
        Formatted, // with a format or a BOOL pair: `text` is what it shows
    };
    Kind kind = Kind::Plain;
    vb::Variant value; // the expression's value
    QString text;      // Formatted: the text of the value
    QString format;    // Formatted: the token read last (the format, or BOOL's chosen text)
};

// What a format writes while the body is walked.
class ExportRowWriter {
public:
    virtual ~ExportRowWriter() = default;
    // The columns of a level from its section `se` (POLJA<n>).
    virtual void setColumns(EngineState &st, const QString &se) = 0;
    // The caption line or row of the level's columns.
    virtual void writeCaptions(EngineState &st) = 0;
    // The first label of the progress window while a level's records are written.
    virtual QString progressLabel(const EngineState &st) const = 0;
    // A value line: begun, its cells from column 1 on, ended.
    virtual void beginRow(EngineState &st) = 0;
    virtual void writeCell(EngineState &st, int column, const ExportCell &cell) = 0;
    virtual void endRow(EngineState &st) = 0;
    // After the closing sections of a level (only where `closingSections` is set).
    virtual void endLevel(EngineState &) {}
    // Whether the rows are numbered by the run's row counter (a sheet's rows), so that a row
    // keeps its number while it waits to be written.
    virtual bool countsRows() const { return false; }
    // The head of a value row (the texts its record's head sections place by position: the
    // cost centre, partner or document the row belongs to), written after beginRow as a column
    // of its own before column 1 while `headColumn` is set.
    virtual void writeHead(EngineState &st, const QString &head) = 0;
    // The closing sections are run: TELO_KONEC<n> after each record, VSOTA<n> after the records,
    // KONEC_INIT<n> and KONEC<n> after each level, KONEC_STRANI after the last.
    bool closingSections = false;
    // Set for a level any of whose rows has a head, before its captions are written; a row
    // without one then gets an empty head.
    bool headColumn = false;
};

// The caption of the head column.
extern const QString kHeadCaption;

// Whether level n leaves its items out: "Postavke: Ne" (`withoutItems`) leaves out the rows of
// level 1 only where they are the items of a record (the level's group, GRUPA1); where level 1
// is the list itself its rows are what the report is, and they stay.
bool levelLeavesOutItems(const EngineState &st, int n, bool withoutItems);

// Whether an export's value rows held nothing at all while it wrote some: a request with every
// item left out (or only empty rows) is no export of figures and is not written as one.
bool exportHoldsNoFigure(const EngineState &st);

// The body of one document: every level of the definition, written through `writer`.
void exportBody(EngineState &st, const ExportCaller &caller, ExportRowWriter &writer);

} // namespace report
