#include "report/exportbody.h"

#include "report/rounding.h"

#include "report/definition.h"
#include "report/expression.h"
#include "report/sections.h"

#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"

namespace report {

namespace {

QString key(const char *prefix, int i, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix);
}

// The cell of column i of level n; `rest` keeps what its value list has left for the sum marker.
ExportCell valueCell(EngineState &st, int n, int i, const ExportCaller &caller, QString &rest)
{
    rest = defValue(st, key("POLJA", n), key("P", i, "D"));
    const QString expression = core::NextToken(rest);
    ExportCell cell;
    if (n == 1 && caller.DOKBREZPOSTAVK) {
        if (!core::isBlank(rest))
            core::NextToken(rest);
        // The sum markers still count, for a value that is not written.
        cell.kind = ExportCell::Kind::LeftOut;
        cell.value = exactAmount(rspolje(st, expression));
        return cell;
    }
    cell.value = exactAmount(rspolje(st, expression));
    if (rest.isEmpty()) {
        cell.kind = ExportCell::Kind::Plain;
        return cell;
    }
    cell.kind = ExportCell::Kind::Formatted;
    cell.format = core::NextToken(rest).trimmed();
    if (cell.format.toUpper() == QLatin1String("BOOL")) {
        cell.text = core::NextToken(rest);
        if (!cell.value.isNull() && !cell.value.toBool())
            cell.text = core::NextToken(rest);
        cell.format = cell.text;
    } else {
        cell.text = vb::Format(cell.value, cell.format);
    }
    return cell;
}

// One value line of level n: its cells, each added to its column's sum where it is marked so.
void valueLine(EngineState &st, int n, const ExportCaller &caller, ExportRowWriter &writer)
{
    writer.beginRow(st);
    const int np = st.columnCount();
    for (int i = 1; i <= np; ++i) {
        QString rest;
        const ExportCell cell = valueCell(st, n, i, caller, rest);
        writer.writeCell(st, i, cell);
        exportSum(st, i, cell.value, rest);
    }
    writer.endRow(st);
}

// The value lines of the current record `rs`: one per row of its group, or one.
void recordLines(EngineState &st, int n, db::Recordset &rs, const ExportCaller &caller, ExportRowWriter &writer)
{
    const QString grupa = defValue(st, key("TELO", n), QStringLiteral("GRUPA1"));
    if (!core::isBlank(grupa)) {
        st.groupRecordset = std::dynamic_pointer_cast<db::Recordset>(rs.Fields(grupa).Value().objectValue());
        st.inGroup = true;
        if (!defValue(st, QStringLiteral("GRUPA1"), QStringLiteral("NT")).isEmpty()) {
            for (auto &g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
                XSEKCIJA(st, QStringLiteral("GRUPA1"));
            st.inGroup = false;
        }
    }
    if (st.inGroup) {
        for (auto g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
            valueLine(st, n, caller, writer);
        st.inGroup = false;
    } else {
        valueLine(st, n, caller, writer);
    }
}

// The records of level n; false when the user cancelled the run at the label prompt.
bool levelRecords(EngineState &st, int n, const ExportCaller &caller, ExportRowWriter &writer)
{
    const int k = int(vb::Val(defValue(st, key("TELO", n), QStringLiteral("RS"))));
    if (k <= 0 || k >= kRecordsetSlots)
        return true;
    XSEKCIJA(st, key("ZAC_STANJE", n));
    auto rs = st.recordsets[size_t(k)];
    if (!rs || (rs->BOF() && rs->EOF()))
        return true;
    rs->MoveFirst();
    if (!st.progressHidden && st.showProgress)
        st.showProgress(writer.progressLabel(st));
    while (!rs->EOF() && !core::runState().stopRequested) {
        XSEKCIJA(st, key("TELO_INIT", n));
        if (exportLabelPrompt(st, caller))
            return false;
        XSEKCIJA(st, key("TELO_VSTOP", n));
        bool line = true;
        for (int c = 0; c < st.bodyCopies; ++c)
            XSEKCIJA(st, key("TELO", n), line);
        if (line) {
            recordLines(st, n, *rs, caller, writer);
            XSEKCIJA(st, QStringLiteral("KONEC_GRUPE1"));
        }
        if (writer.closingSections)
            XSEKCIJA(st, key("TELO_KONEC", n));
        rs->MoveNext();
        if (st.yield)
            st.yield();
    }
    if (writer.closingSections)
        XSEKCIJA(st, key("VSOTA", n));
    return true;
}

} // namespace

void exportBody(EngineState &st, const ExportCaller &caller, ExportRowWriter &writer)
{
    st.inGroup = false;
    const int last = defCount(st, QStringLiteral("TELO"), QStringLiteral("NRS"));
    XSEKCIJA(st, QStringLiteral("TELO"));
    st.bodyCopies = 1;
    for (int n = 1; n <= last; ++n) {
        st.bodyLevel = n;
        writer.setColumns(st, key("POLJA", n));
        XSEKCIJA(st, key("ZACETEK", n));
        writer.writeCaptions(st);
        if (!levelRecords(st, n, caller, writer))
            return;
        if (writer.closingSections) {
            XSEKCIJA(st, key("KONEC_INIT", n));
            XSEKCIJA(st, key("KONEC", n));
            writer.endLevel(st);
        }
    }
    if (writer.closingSections)
        XSEKCIJA(st, QStringLiteral("KONEC_STRANI"));
}

} // namespace report
