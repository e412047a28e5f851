/*
 * Writes a report as a semicolon-separated text file. csvExportButton asks for the name, and
 * csv_izpis opens a CsvFile, installs it as the state's export sink and starts the document run.
 * That run reaches CSVtelo, where exportBody drives a CsvLines object: it gathers the fields of a
 * row in one line and sends the line to the sink. The sink is swapped back when the run is over,
 * and only then is the file committed or discarded.
 */
#include "report/csvexport.h"

#include "report/definition.h"
#include "report/exportbody.h"

#include "core/export.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

QString convert(const EngineState &st, const QString &text)
{
    // A blank code page means the text goes on unconverted.
    return core::isBlank(st.codePage) ? text : core::WindowsToCodePage(vb::Variant(text), st.codePage);
}

// One field of a value line.
QString csvField(const EngineState &st, const ExportCell &cell)
{
    switch (cell.kind) {
    case ExportCell::Kind::LeftOut:
        return QString();
    case ExportCell::Kind::Plain: {
        // Null becomes an empty text before CStr sees it. The value is converted first, then
        // trimmed and quoted: "abc " is written as "abc" in quotation marks. With code page SCZ it
        // gets neither trimming nor quotation marks.
        const QString text = convert(st, cell.value.isNull() ? QString() : vb::CStr(cell.value));
        return st.codePage == QLatin1String("SCZ") ? text : QLatin1Char('"') + text.trimmed() + QLatin1Char('"');
    }
    case ExportCell::Kind::Formatted:
        break;
    }
    // Formatted text is written as it was prepared, with no code page conversion and no quotation
    // marks.
    return cell.text;
}

// The CSV file's lines: a value line is its fields joined with ";".
class CsvLines : public ExportRowWriter {
public:
    explicit CsvLines(const QString &imedat) : imedat_(imedat) {}
    void setColumns(EngineState &st, const QString &se) override { CSVPostaviSirine(st, se); }
    void writeCaptions(EngineState &st) override { CSVPolja(st, headColumn); }
    QString progressLabel(const EngineState &) const override { return QStringLiteral("Ime datoteke: ") + imedat_; }
    void beginRow(EngineState &) override { line_.clear(); }
    void writeHead(EngineState &st, const QString &head) override
    {
        ExportCell cell;
        cell.value = vb::Variant(head);
        // This assigns rather than appends, so the head has to come after beginRow and before the
        // first cell of the row.
        line_ = csvField(st, cell);
    }
    void writeCell(EngineState &st, int column, const ExportCell &cell) override
    {
        // The separator is written before the field, and also for a cell that is left out, so
        // later columns keep their place: A, a left-out cell and B give "A";;"B". Column 1 needs
        // one only when a head stands before it.
        if (column > 1 || headColumn)
            line_ += QLatin1Char(';');
        line_ += csvField(st, cell);
    }
    void endRow(EngineState &st) override { st.excelApp->writeCsvLine(line_); }

private:
    QString imedat_;
    QString line_;
};

} // namespace

QString noFigureMessage(const QString &outcome)
{
    return QStringLiteral("Vrstice izpisa ne vsebujejo nobenega podatka (postavke so izpuščene z izbiro \"Postavke: Ne\" "
                          "ali pa so vse vrstice prazne), zato ") + outcome + QStringLiteral(".");
}

void CsvFile::writeCsvLine(const QString &line)
{
    const QByteArray bytes = text::encodeCp1250(line) + "\r\n";
    // A failed write is raised as error 61, so it ends the whole run and reaches the handler in
    // csv_izpis, which discards the file.
    if (!file_.write(bytes))
        throw vb::Error(61, QStringLiteral("ZEV"),
                        QStringLiteral("Zapis v datoteko %1 ni uspel: %2")
                            .arg(QDir::toNativeSeparators(file_.fileName()), file_.why()));
}

void CSVPolja(EngineState &st, bool headColumn)
{
    // A level without columns gets no caption line at all, not even the head caption.
    const int np = st.columnCount();
    if (np == 0)
        return;
    QString line;
    if (headColumn)
        line = convert(st, kHeadCaption) + QLatin1Char(';');
    // Headers are numbered from 1. The last one has no separator after it, so two columns give
    // A;B.
    for (int i = 1; i <= np; ++i) {
        line += convert(st, st.columnHeaders[size_t(i)].trimmed());
        if (i < np)
            line += QLatin1Char(';');
    }
    st.excelApp->writeCsvLine(line);
}

void CSVPostaviSirine(EngineState &st, const QString &se)
{
    exportColumns(st, se, QStringLiteral(" "));
}

void CSVtelo(EngineState &st, const ExportCaller &caller, const QString &imedat)
{
    CsvLines lines(imedat);
    exportBody(st, caller, lines);
}

bool csv_izpis(EngineState &st, const ExportCaller &caller, const QString &imedat, ui::Prompter &prompter)
{
    // A new file holds the firm's data: its owner's alone. One that is replaced keeps its own.
    const bool isNew = !QFileInfo::exists(imedat);
    auto file = std::make_shared<CsvFile>(imedat);
    if (!file->open()) {
        prompter.msgBox(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(QDir::toNativeSeparators(imedat), file->errorString()),
                        ui::vbExclamation);
        return false;
    }
    // The earlier sink is kept so that it can be put back both after a normal run and after a
    // vb::Error.
    const auto previous = st.excelApp;
    st.excelApp = file;
    // Both counts start from zero, so figures of an earlier export do not count for this one.
    st.exportValueRows = st.exportFilledCells = 0;
    // The setting is read before the run starts, because the handler needs it after the run has
    // broken off.
    const bool debug = !st.definitionFile.isEmpty()
        && !defValue(st, QStringLiteral("NASTAVITVE"), QStringLiteral("DEBUG")).isEmpty();
    try {
        XDOKtisk(st, caller, imedat, [&imedat](EngineState &s, const ExportCaller &c) { CSVtelo(s, c, imedat); });
    } catch (const vb::Error &e) {
        // Half a report written would pass for the whole one: the file is not written.
        file->discard();
        st.excelApp = previous;
        ui::yieldToUser();
        // Stored amounts that cannot all be added are named by their column and rows.
        if (core::tellSumNotHeld(e, prompter))
            return false;
        // By now the file is discarded and the sink restored, so the caller that receives the
        // error finds the state in order.
        if (debug)
            throw;
        prompter.msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
        return false;
    }
    st.excelApp = previous;
    ui::yieldToUser();
    // Tested before commit: an existing file is not replaced by an export without figures.
    if (exportHoldsNoFigure(st)) {
        file->discard();
        prompter.msgBox(noFigureMessage(QStringLiteral("datoteka %1 ni zapisana").arg(QDir::toNativeSeparators(imedat))),
                        ui::vbInformation, QStringLiteral("Izvoz"));
        return false;
    }
    if (!file->commit()) {
        prompter.msgBox(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(imedat), file->errorString()),
                        ui::vbExclamation);
        return false;
    }
    // isNew was noted before the file was opened, since after the commit the name exists in either
    // case.
    if (isNew)
        QFile::setPermissions(imedat, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString csvExportButton(EngineState &st, const ExportCaller &caller, const QString &title, ui::Prompter &prompter)
{
    ui::FileDialogOptions dialogOptions;
    dialogOptions.fileName = title + QStringLiteral(".CSV");
    // "C:\moji dokumenti" of the original: the folder of the user's exports, in the documents.
    dialogOptions.initialDir = core::exportFolder();
    dialogOptions.filter = QStringLiteral("Datoteke CSV|*.CSV;*.csv|Vse datoteke|*.*");
    // As every save dialog: a file that is there is replaced only when the user says so.
    dialogOptions.overwritePrompt = true;
    const QString name = prompter.saveFileName(dialogOptions);
    if (core::isBlank(name))
        return QString();
    if (!csv_izpis(st, caller, name, prompter))
        return name;
    // A run can succeed and still write no line, for instance when no level has columns and there
    // are no texts. Such a file is reported instead of opened.
    if (QFileInfo(name).size() == 0)
        prompter.msgBox(QStringLiteral("Izpis nima ničesar, kar bi šlo v datoteko CSV (ne glave ne vrstic s podatki); "
                                       "datoteka %1 je prazna.")
                            .arg(QDir::toNativeSeparators(name)),
                        ui::vbInformation, QStringLiteral("Izvoz"));
    else
        // Like every export: opened for the user, or where it is said.
        core::openExportedFile(name, &prompter);
    return name;
}

} // namespace report
