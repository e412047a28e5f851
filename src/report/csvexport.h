#pragma once
// The CSV export of a report definition: header texts as lines, per level a caption line and
// one ";"-separated line per record, in Windows-1250 with CR LF line ends.
#include "report/exportrun.h"

#include <QFile>
#include <QString>

namespace ui {
class Prompter;
}

namespace report {

// The export channel into an open CSV file: each line as Windows-1250 bytes and CR LF.
class CsvFile : public ExportSink {
public:
    explicit CsvFile(const QString &path) : file_(path) {}
    // Creates the file, or empties it when it exists. False when it cannot be written.
    bool open();
    void close() { file_.close(); }
    QString errorString() const { return file_.errorString(); }
    void writeCsvLine(const QString &line) override;
    void addSheet() override {}
    void writeCell(int, const QString &) override {}

private:
    QFile file_;
};

// The CSV body run of one document (CSVtelo); `imedat` is shown in the progress window.
void CSVtelo(EngineState &st, const ExportCaller &caller, const QString &imedat);
// The caption line of a level (CSVPolja).
void CSVPolja(EngineState &st);

// Writes the CSV file `imedat` for the run's definition (csv_izpis). A file that cannot be
// created is named in a message. With "DEBUG" of "NASTAVITVE" empty, an error of the run ends it
// with "MED TISKOM JE PRIŠLO DO NAPAKE!" and the lines written so far stay in the file; with
// "DEBUG" set the error reaches the caller. Returns false when the run did not end normally.
bool csv_izpis(EngineState &st, const ExportCaller &caller, const QString &imedat, ui::Prompter &prompter);

// The "--->CSV" button: the save dialog proposes "<title>.CSV" in the documents folder and
// replaces an existing file without a question; a cancelled dialog writes nothing. Returns the
// file written, or an empty text.
QString csvExportButton(EngineState &st, const ExportCaller &caller, const QString &title,
                        ui::Prompter &prompter);

} // namespace report
