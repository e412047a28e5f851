#pragma once
// The CSV export of a report definition: header texts as lines, per level a caption line and
// one ";"-separated line per record, in Windows-1250 with CR LF line ends.
#include "report/exportrun.h"

#include "platform/files/replacefile.h"

#include <QString>

namespace ui {
class Prompter;
}

namespace report {

// The export channel into a CSV file: each line as Windows-1250 bytes and CR LF. The lines go
// to a new file that takes the name only when the run ends well (commit); a run that fails (a
// full disk included) leaves what was under the name as it was.
class CsvFile : public ExportSink {
public:
    explicit CsvFile(const QString &path) : file_(path) {}
    // False when the file cannot be written.
    bool open() { return file_.open(); }
    // Puts the file in place; false (with errorString) when that fails.
    bool commit() { return file_.commit(); }
    void discard() { file_.discard(); }
    // Why the file could not be written, in words for the user.
    QString errorString() const { return file_.why(); }
    void writeCsvLine(const QString &line) override;
    void addSheet() override {}
    void writeCell(int, const QString &) override {}

private:
    files::ReplacementFile file_;
};

// The CSV body run of one document (CSVtelo); `imedat` is shown in the progress window.
void CSVtelo(EngineState &st, const ExportCaller &caller, const QString &imedat);
// The columns of a level from section `se`, the lines of a caption joined with a blank
// (CSVPostaviSirine).
void CSVPostaviSirine(EngineState &st, const QString &se);
// The caption line of a level (CSVPolja); with the head column first when `headColumn`.
void CSVPolja(EngineState &st, bool headColumn = false);

// The words for an export whose rows hold nothing, ending with `outcome` ("datoteka … ni
// zapisana").
QString noFigureMessage(const QString &outcome);

// Writes the CSV file `imedat` for the run's definition (csv_izpis). A file that cannot be
// created is named in a message. With "DEBUG" of "NASTAVITVE" empty, an error of the run ends it
// with "MED TISKOM JE PRIŠLO DO NAPAKE! " and its cause; with "DEBUG" set the error reaches the
// caller. A run that fails writes no file. A new file is its owner's alone (0600). Returns false
// when the run did not end normally.
bool csv_izpis(EngineState &st, const ExportCaller &caller, const QString &imedat, ui::Prompter &prompter);

// The "--->CSV" button: the save dialog proposes "<title>.CSV" in the export folder and asks
// before it replaces a file; a cancelled dialog writes nothing; a file the run left empty is named
// in a message, one with lines is opened for the user as every export is (or where it is said). A
// new file is its owner's alone. Returns the file written, or an empty text.
QString csvExportButton(EngineState &st, const ExportCaller &caller, const QString &title,
                        ui::Prompter &prompter);

} // namespace report
