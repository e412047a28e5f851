#include "report/csvexport.h"

#include "report/definition.h"
#include "report/expression.h"
#include "report/handover.h"
#include "report/sections.h"

#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace report {

namespace {

QString key(const char *prefix, int i, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix);
}

QString convert(const EngineState &st, const QString &text)
{
    return core::isBlank(st.codePage) ? text : core::WindowsToCodePage(vb::Variant(text), st.codePage);
}

// One field of a value line for column i of level n.
QString csvField(EngineState &st, int n, int i, const ExportCaller &caller)
{
    QString rest = defValue(st, key("POLJA", n), key("P", i, "D"));
    const QString expression = core::NextToken(rest);
    if (n == 1 && caller.DOKBREZPOSTAVK) {
        if (!core::isBlank(rest))
            core::NextToken(rest);
        // The sum markers still count, for a value that is not written.
        exportSum(st, i, rspolje(st, expression), rest);
        return QString();
    }
    const vb::Variant value = rspolje(st, expression);
    QString text;
    if (rest.isEmpty()) {
        text = convert(st, value.isNull() ? QString() : vb::CStr(value));
        if (st.codePage != QLatin1String("SCZ"))
            text = QLatin1Char('"') + text.trimmed() + QLatin1Char('"');
    } else {
        const QString format = core::NextToken(rest);
        if (format.trimmed().toUpper() == QLatin1String("BOOL")) {
            text = core::NextToken(rest);
            if (!value.isNull() && !value.toBool())
                text = core::NextToken(rest);
        } else {
            text = vb::Format(value, format.trimmed());
        }
    }
    exportSum(st, i, value, rest);
    return text;
}

void writeValueLine(EngineState &st, int n, const ExportCaller &caller)
{
    const int np = st.columnCount();
    QString line;
    for (int i = 1; i <= np; ++i) {
        line += csvField(st, n, i, caller);
        if (i < np)
            line += QLatin1Char(';');
    }
    st.excelApp->writeCsvLine(line);
}

} // namespace

bool CsvFile::open()
{
    return file_.open(QIODevice::WriteOnly);
}

void CsvFile::writeCsvLine(const QString &line)
{
    const QByteArray bytes = text::encodeCp1250(line) + "\r\n";
    if (file_.write(bytes) != bytes.size())
        throw vb::Error(61, QStringLiteral("ZEV"),
                        QStringLiteral("Zapis v datoteko %1 ni uspel: %2").arg(file_.fileName(), file_.errorString()));
}

void CSVPolja(EngineState &st)
{
    const int np = st.columnCount();
    if (np == 0)
        return;
    QString line;
    for (int i = 1; i <= np; ++i) {
        line += convert(st, st.columnHeaders[size_t(i)].trimmed());
        if (i < np)
            line += QLatin1Char(';');
    }
    st.excelApp->writeCsvLine(line);
}

void CSVtelo(EngineState &st, const ExportCaller &caller, const QString &imedat)
{
    st.inGroup = false;
    const int last = defCount(st, QStringLiteral("TELO"), QStringLiteral("NRS"));
    XSEKCIJA(st, QStringLiteral("TELO"));
    st.bodyCopies = 1;
    for (int n = 1; n <= last; ++n) {
        st.bodyLevel = n;
        const QString polja = key("POLJA", n);
        exportColumns(st, polja, QStringLiteral(" "));
        XSEKCIJA(st, key("ZACETEK", n));
        CSVPolja(st);
        const int k = int(vb::Val(defValue(st, key("TELO", n), QStringLiteral("RS"))));
        if (k <= 0 || k >= kRecordsetSlots)
            continue;
        XSEKCIJA(st, key("ZAC_STANJE", n));
        auto rs = st.recordsets[size_t(k)];
        if (!rs || (rs->BOF() && rs->EOF()))
            continue;
        rs->MoveFirst();
        if (!st.progressHidden && st.showProgress)
            st.showProgress(QStringLiteral("Ime datoteke: ") + imedat);
        while (!rs->EOF() && !core::runState().stopRequested) {
            XSEKCIJA(st, key("TELO_INIT", n));
            if (exportLabelPrompt(st, caller))
                return;
            XSEKCIJA(st, key("TELO_VSTOP", n));
            bool line = true;
            for (int c = 0; c < st.bodyCopies; ++c)
                XSEKCIJA(st, key("TELO", n), line);
            if (line) {
                const QString grupa = defValue(st, key("TELO", n), QStringLiteral("GRUPA1"));
                if (!core::isBlank(grupa)) {
                    st.groupRecordset = std::dynamic_pointer_cast<db::Recordset>(rs->Fields(grupa).Value().objectValue());
                    st.inGroup = true;
                    if (!defValue(st, QStringLiteral("GRUPA1"), QStringLiteral("NT")).isEmpty()) {
                        for (auto &g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
                            XSEKCIJA(st, QStringLiteral("GRUPA1"));
                        st.inGroup = false;
                    }
                }
                if (st.inGroup) {
                    for (auto g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
                        writeValueLine(st, n, caller);
                    st.inGroup = false;
                } else {
                    writeValueLine(st, n, caller);
                }
                XSEKCIJA(st, QStringLiteral("KONEC_GRUPE1"));
            }
            rs->MoveNext();
            if (st.yield)
                st.yield();
        }
    }
}

bool csv_izpis(EngineState &st, const ExportCaller &caller, const QString &imedat, ui::Prompter &prompter)
{
    auto file = std::make_shared<CsvFile>(imedat);
    if (!file->open()) {
        prompter.msgBox(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(QDir::toNativeSeparators(imedat), file->errorString()),
                        ui::vbExclamation);
        return false;
    }
    const auto previous = st.excelApp;
    st.excelApp = file;
    const bool debug = !st.definitionFile.isEmpty()
        && !defValue(st, QStringLiteral("NASTAVITVE"), QStringLiteral("DEBUG")).isEmpty();
    try {
        XDOKtisk(st, caller, imedat, [&imedat](EngineState &s, const ExportCaller &c) { CSVtelo(s, c, imedat); });
    } catch (const vb::Error &e) {
        // Half a report written would pass for the whole one: the file is not written.
        file->discard();
        st.excelApp = previous;
        QCoreApplication::processEvents();
        if (debug)
            throw;
        prompter.msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
        return false;
    }
    st.excelApp = previous;
    QCoreApplication::processEvents();
    if (!file->commit()) {
        prompter.msgBox(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(imedat), file->errorString()),
                        ui::vbExclamation);
        return false;
    }
    return true;
}

QString csvExportButton(EngineState &st, const ExportCaller &caller, const QString &title, ui::Prompter &prompter)
{
    ui::FileDialogOptions dialogOptions;
    dialogOptions.fileName = title + QStringLiteral(".CSV");
    // "C:\moji dokumenti" of the original: the user's documents folder.
    dialogOptions.initialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialogOptions.filter = QStringLiteral("Datoteke CSV|*.CSV;*.csv|Vse datoteke|*.*");
    dialogOptions.overwritePrompt = false;
    const QString name = prompter.saveFileName(dialogOptions);
    if (core::isBlank(name))
        return QString();
    if (csv_izpis(st, caller, name, prompter) && QFileInfo(name).size() == 0)
        prompter.msgBox(QStringLiteral("Izpis nima ničesar, kar bi šlo v datoteko CSV (ne glave ne vrstic s podatki); "
                                       "datoteka %1 je prazna.")
                            .arg(QDir::toNativeSeparators(name)),
                        ui::vbInformation, QStringLiteral("Izvoz"));
    return name;
}

} // namespace report
