#pragma once
// The export document run (XDOKtisk): the chosen definition written into a spreadsheet or a CSV
// file instead of the printer. It opens the data with the export rules, runs the header sections
// per copy and per LOOP document, and hands every document's body to the body run of the channel.
#include "report/engine.h"

#include <QString>

#include <functional>
#include <memory>

namespace db {
class Recordset;
}

namespace report {

// What the report printer window hands to an export run.
struct ExportCaller {
    QString copies = QStringLiteral("1");   // the text of "Število kopij:" (Kopij)
    bool DOKBREZPOSTAVK = false;            // level 1 writes empty fields
    bool Vsaknasvojostran = false;          // every LOOP document runs GLAVA0
    std::shared_ptr<db::Recordset> Rs0;     // the caller's recordset for RS<i>="RS0"
    // The label prompt (frmPARnal), shown while VAR(0) holds "PARNAL".
    std::function<void(EngineState &)> labelPrompt;
};

// The body run of one document: the spreadsheet's or the CSV file's.
using ExportBody = std::function<void(EngineState &, const ExportCaller &)>;

// Runs the definition `st.definitionFile` (nothing when none is chosen), read from memory as a
// print run reads it. A blank `imedat` makes
// a spreadsheet run, any other value a CSV run whose file the caller has opened on st.excelApp.
// Errors reach the caller.
void XDOKtisk(EngineState &st, const ExportCaller &caller, const QString &imedat, const ExportBody &body);

// Opens recordsets `from`..RSNUM of the definition as an export opens them: the statements the
// print run would give (translated for SQL Server where it translates them), client-side and
// static; with `slices`, a LOOP's documents take their rows from the queries read once for the
// run. Returns false when recordset 0 was opened empty.
class LoopSlices;
bool openExportData(EngineState &st, const ExportCaller &caller, int from, LoopSlices *slices = nullptr);

// Caption i of a level: key P<i> split into its lines at "," (";" ends it), quotes dropped,
// the lines joined with `joiner`.
QString exportCaption(const QString &value, const QString &joiner);

// Sets the level's columns from section `se`; the captions' lines joined with `joiner`.
void exportColumns(EngineState &st, const QString &se, const QString &joiner);

// The label prompt between TELO_INIT<n> and TELO_VSTOP<n>; true when the user cancelled the run.
bool exportLabelPrompt(EngineState &st, const ExportCaller &caller);

// Adds `value` to the column's sum when what is left of its value list is "S" or "S2".
void exportSum(EngineState &st, int column, const vb::Variant &value, const QString &rest);

} // namespace report
