/*
 * Fakes record what the engine sends out, and a test fixture wires them into one engine state.
 * SetUp clears the process-wide globals, hand-over and INI cache before it fills the state, so a
 * derived fixture calls it first and adds its own changes afterwards. A test then writes a
 * definition, sets parameters or recordsets, runs the engine and reads the recorded calls through
 * the fixture's own pointers to the same fakes.
 */
#pragma once
// The engine of a report run on the fake surface, with fakes of the services around it, for the
// tests of the report printer.
#include "report/engine.h"
#include "report/handover.h"
#include "fakesurface.h"

#include "core/globals.h"
#include "core/cini.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "support/testsupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in the messages and failures of the report tests.
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}
#include "support/qstringprint.h"

namespace reporttest {

// Codes and spooled text go to separate lists, so the order between the two kinds of call is not
// kept.
class FakeRaw : public report::RawOutput {
public:
    QStringList sent;   // SendRawBytes texts
    QStringList spool;  // RawSpoolWrite texts
    void SendRawBytes(const QString &codes, bool) override { sent << codes; }
    void RawSpoolWrite(const QString &text, bool) override { spool << text; }
};

class FakeRichText : public report::RichTextOutput {
public:
    // A field left at -1 tells which method made the call: zkonec for PrintRTFOKVIR, maxh and maxw
    // for RTFtisk.
    struct Call {
        QString rtf;
        double x = 0, y = 0, maxh = -1, maxw = -1;
        int zkonec = -1;
        bool rtfPrinting = false;
    };
    std::vector<Call> calls;
    void RTFtisk(report::EngineState &st, const QString &rtf, int zkonec) override
    {
        // The position is read from the current output at the moment of the call; nothing is drawn
        // and the position is not moved.
        calls.push_back({rtf, st.out().CurrentX(), st.out().CurrentY(), -1, -1, zkonec, st.rtfPrinting});
    }
    void PrintRTFOKVIR(report::EngineState &st, const QString &rtf, double maxh, double maxw) override
    {
        calls.push_back({rtf, st.out().CurrentX(), st.out().CurrentY(), maxh, maxw, -1, st.rtfPrinting});
    }
};

class FakeExport : public report::ExportSink {
public:
    QStringList csv;
    std::vector<QStringList> sheets; // A1.. of each sheet, by row
    void writeCsvLine(const QString &line) override { csv << line; }
    void addSheet() override { sheets.emplace_back(); }
    void writeCell(int row, const QString &text) override
    {
        // A sheet must have been added before, since back() on an empty vector is undefined.
        QStringList &s = sheets.back();
        // Rows count from 1 and skipped ones become empty texts: row 3 on a new sheet gives two
        // empty rows and the text at index 2.
        while (s.size() < row)
            s << QString();
        s[row - 1] = text;
    }
};

// A recordset in memory: columns by name and ADO type, rows of values.
inline std::shared_ptr<db::Recordset> memoryRecordset(const std::vector<std::pair<QString, int>> &columns,
                                                      const std::vector<std::vector<vb::Variant>> &rows)
{
    std::vector<db::ColumnDef> defs;
    for (const auto &[name, type] : columns) {
        db::ColumnDef d;
        d.name = name;
        d.type = type;
        defs.push_back(d);
    }
    return db::Recordset::fromRows(defs, rows);
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetGlobals();
        report::resetHandover();
        core::iniCache().CloseINIFile();
        core::iniCachePath().clear();
        // Output target and printer are the same surface, so both write to one log.
        st.outputTarget = surface;
        st.printer = surface;
        st.choices = choices;
        st.raw = raw;
        st.richText = richText;
        st.excelApp = exportSink;
        st.yield = [] {};
    }
    void TearDown() override
    {
        core::resetGlobals();
        report::resetHandover();
    }

    // Writes a definition file (Windows-1250, CR LF) and makes it the run's definition.
    QString define(const QString &text, const QString &name = QStringLiteral("POR_T.INI"))
    {
        QString t = text;
        // Existing CR LF pairs are first reduced to LF, otherwise the second replacement would
        // turn them into CR CR LF.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
        const QString path = dir.write(name, text::encodeCp1250(t));
        st.definitionFile = path;
        st.checkedDefinition.clear();
        return path;
    }

    void params(std::vector<vb::Variant> p) { report::handover().reportParams = std::move(p); }
    // Takes the highest index, not the count: vars(9) gives ten empty values, 0 to 9.
    void vars(int ubound) { report::handover().ReportVars.assign(size_t(ubound) + 1, vb::Variant()); }
    void preview()
    {
        st.outputDevice = QStringLiteral("ZASLON");
        st.preview = std::make_shared<report::PreviewCanvas>();
        st.preview->picture = surface;
    }

    testsupport::TempDir dir;
    testsupport::TempDir windir;
    // Declared after windir because its initializer reads that path; it is also destroyed first,
    // while the folder still exists.
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    std::shared_ptr<FakeSurface> surface = std::make_shared<FakeSurface>();
    std::shared_ptr<report::FixedChoices> choices = std::make_shared<report::FixedChoices>();
    std::shared_ptr<FakeRaw> raw = std::make_shared<FakeRaw>();
    std::shared_ptr<FakeRichText> richText = std::make_shared<FakeRichText>();
    std::shared_ptr<FakeExport> exportSink = std::make_shared<FakeExport>();
    report::EngineState st;
};

} // namespace reporttest
