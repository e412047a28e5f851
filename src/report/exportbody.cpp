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

#include <algorithm>
#include <optional>
#include <vector>

namespace report {

namespace {

// The value list of a column (P<i>D of POLJA<n>) taken apart, and how the exports read it.
struct ValueList {
    ValueListParts parts;
    QString restLeftOut;    // level 1 while the caller asks for no items: after one more token
    bool formatted = false; // something follows the expression
    QString format;         // its first token, trimmed
    bool isBool = false;
};

ValueList valueList(const QString &text)
{
    ValueList l;
    l.parts = valueListParts(text);
    l.restLeftOut = core::isBlank(l.parts.afterExpression) ? l.parts.afterExpression : l.parts.afterFormat;
    l.formatted = !l.parts.afterExpression.isEmpty();
    l.format = l.parts.format.trimmed();
    l.isBool = l.formatted && l.format.toUpper() == QLatin1String("BOOL");
    return l;
}

// The value lists of a level's columns, taken apart once for the level's rows: the definition
// does not change while it runs.
class ValueLists {
public:
    const ValueList &of(EngineState &st, int n, int i)
    {
        if (lists_.size() != size_t(st.columnCount()) + 1)
            lists_.assign(size_t(st.columnCount()) + 1, std::nullopt);
        std::optional<ValueList> &l = lists_[size_t(i)];
        if (!l)
            l = valueList(defValue(st, numberedName("POLJA", n), QStringLiteral("P%1D").arg(i)));
        return *l;
    }
    // Whether the level leaves its items out, read once for its rows.
    bool leftOut(const EngineState &st, int n, const ExportCaller &caller)
    {
        if (!leftOut_)
            leftOut_ = levelLeavesOutItems(st, n, caller.DOKBREZPOSTAVK);
        return *leftOut_;
    }

private:
    std::vector<std::optional<ValueList>> lists_;
    std::optional<bool> leftOut_;
};

bool filled(const ExportCell &cell)
{
    switch (cell.kind) {
    case ExportCell::Kind::LeftOut:
        return false;
    case ExportCell::Kind::Plain:
        return !cell.value.isNull() && !core::isBlank(vb::CStr(cell.value));
    case ExportCell::Kind::Formatted:
        return !core::isBlank(cell.text);
    }
    return false;
}

// The captions and rows of one level. Whether the level has a head column is the whole level's
// matter: the captions go down with it as soon as one row has a head (the rows before it get an
// empty one), or without it at the end of a level none of whose rows has one. A record's head is
// kept for the records after it, so only rows before the first head wait for the decision.
class LevelRows {
public:
    LevelRows(EngineState &st, ExportRowWriter &writer) : st_(st), writer_(writer) { writer_.headColumn = false; }
    void begin(const QString &head)
    {
        ++st_.exportValueRows;
        if (!written_ && !head.isEmpty()) {
            rewind();
            captions(true);
            flushWaiting();
        }
        if (written_) {
            writer_.beginRow(st_);
            if (writer_.headColumn)
                writer_.writeHead(st_, head);
            waiting_ = false;
            return;
        }
        // A sheet's rows keep their numbers while they wait: the captions' row, then theirs.
        if (writer_.countsRows()) {
            if (pending_.empty())
                firstRow_ = st_.excelRow++;
            ++st_.excelRow;
        }
        pending_.emplace_back();
        waiting_ = true;
    }
    void writeCell(int column, const ExportCell &cell)
    {
        if (filled(cell))
            ++st_.exportFilledCells;
        if (waiting_)
            pending_.back().emplace_back(column, cell);
        else
            writer_.writeCell(st_, column, cell);
    }
    void endRow()
    {
        if (!waiting_)
            writer_.endRow(st_);
        waiting_ = false;
    }
    // The end of the level: without any head the captions go down without its column.
    void finish()
    {
        rewind();
        captions(false);
        flushWaiting();
    }

private:
    // Back to the row before the captions, which go down now with the rows that waited.
    void rewind()
    {
        if (!pending_.empty() && writer_.countsRows())
            st_.excelRow = firstRow_;
    }
    void captions(bool withHead)
    {
        if (written_)
            return;
        written_ = true;
        writer_.headColumn = withHead;
        writer_.writeCaptions(st_);
    }
    // The rows that waited for the captions, each with an empty head where the level has its column.
    void flushWaiting()
    {
        for (const auto &row : pending_) {
            writer_.beginRow(st_);
            if (writer_.headColumn)
                writer_.writeHead(st_, QString());
            for (const auto &[column, cell] : row)
                writer_.writeCell(st_, column, cell);
            writer_.endRow(st_);
        }
        pending_.clear();
    }

    EngineState &st_;
    ExportRowWriter &writer_;
    bool written_ = false;
    bool waiting_ = false; // the row begun waits for the captions
    int firstRow_ = 0;     // a sheet's row before the captions of rows that wait
    std::vector<std::vector<std::pair<int, ExportCell>>> pending_;
};

// The cell of column i of level n; `rest` keeps what its value list has left for the sum marker.
ExportCell valueCell(EngineState &st, const ValueList &list, bool leftOut, QString &rest)
{
    ExportCell cell;
    if (leftOut) {
        rest = list.restLeftOut;
        // The sum markers still count, for a value that is not written.
        cell.kind = ExportCell::Kind::LeftOut;
        cell.value = exactAmount(rspolje(st, list.parts.expression));
        return cell;
    }
    cell.value = exactAmount(rspolje(st, list.parts.expression));
    if (!list.formatted) {
        rest.clear();
        cell.kind = ExportCell::Kind::Plain;
        return cell;
    }
    cell.kind = ExportCell::Kind::Formatted;
    if (list.isBool) {
        const bool no = !cell.value.isNull() && !cell.value.toBool();
        cell.text = no ? list.parts.no : list.parts.yes;
        rest = no ? list.parts.afterNo : list.parts.afterYes;
        cell.format = cell.text;
    } else {
        cell.format = list.format;
        cell.text = vb::Format(cell.value, cell.format);
        rest = list.parts.afterFormat;
    }
    return cell;
}

// One value line of level n: its cells, each added to its column's sum where it is marked so. An
// item left out writes no line; its values still count in the sums.
void valueLine(EngineState &st, int n, const ExportCaller &caller, LevelRows &rows, ValueLists &lists,
               const QString &head, std::vector<char> *summed = nullptr)
{
    const bool leftOut = lists.leftOut(st, n, caller);
    if (!leftOut)
        rows.begin(head);
    else
        ++st.exportValueRows; // a row of the request all the same, that holds nothing
    const int np = st.columnCount();
    for (int i = 1; i <= np; ++i) {
        QString rest;
        const ExportCell cell = valueCell(st, lists.of(st, n, i), leftOut, rest);
        if (!leftOut)
            rows.writeCell(i, cell);
        exportSum(st, i, cell.value, rest);
        if (summed && (rest == QLatin1String("S") || rest == QLatin1String("S2")))
            (*summed)[size_t(i)] = 1;
    }
    if (!leftOut)
        rows.endRow();
}

// Cells of a row, all left out.
std::vector<ExportCell> emptyCells(const EngineState &st)
{
    std::vector<ExportCell> cells(size_t(st.columnCount()) + 1);
    for (ExportCell &cell : cells)
        cell.kind = ExportCell::Kind::LeftOut;
    return cells;
}

void writeRow(EngineState &st, LevelRows &rows, const QString &head, const std::vector<ExportCell> &cells)
{
    if (std::all_of(cells.begin(), cells.end(), [](const ExportCell &c) { return c.kind == ExportCell::Kind::LeftOut; }))
        return;
    rows.begin(head);
    for (int i = 1; i < int(cells.size()); ++i)
        rows.writeCell(i, cells[size_t(i)]);
    rows.endRow();
}

// A column's cell from the text a section places there: its value alone, or the text as printed.
void fillCell(ExportCell &cell, const ColumnText &t)
{
    if (t.valueAlone && t.format.isEmpty()) {
        cell.kind = ExportCell::Kind::Plain;
        cell.value = t.value;
    } else {
        cell.kind = ExportCell::Kind::Formatted;
        cell.text = t.text;
        cell.value = t.valueAlone ? t.value : vb::Variant(t.text);
        cell.format = t.format;
    }
}

// The texts sections place at the level's columns, into `cells`.
void placeSectionTexts(EngineState &st, const QStringList &sections, std::vector<ExportCell> &cells)
{
    const int np = st.columnCount();
    for (const QString &se : sections)
        for (const ColumnText &t : exportColumnTexts(st, se)) {
            if (t.column > np || core::isBlank(t.text))
                continue;
            fillCell(cells[size_t(t.column)], t);
        }
}

// A row of the texts section `se` places at the level's columns (none when it places none).
void sectionRow(EngineState &st, const QString &se, LevelRows &rows, const QString &head, bool leftOut)
{
    if (leftOut) {
        ++st.exportValueRows; // a row of the request all the same, that holds nothing
        return;
    }
    const std::vector<ColumnText> texts = exportColumnTexts(st, se);
    const int np = st.columnCount();
    if (std::none_of(texts.begin(), texts.end(), [np](const ColumnText &t) { return t.column <= np; }))
        return;
    std::vector<ExportCell> cells = emptyCells(st);
    for (const ColumnText &t : texts) {
        if (t.column > np)
            continue;
        fillCell(cells[size_t(t.column)], t);
    }
    rows.begin(head);
    for (int i = 1; i <= np; ++i)
        rows.writeCell(i, cells[size_t(i)]);
    rows.endRow();
}

// The value line of a record whose columns a condition of the body replaced with a section of its
// own (a total printed in bold in place of the ordinary row): the texts that section places at
// the level's columns are the record's cells. The record is still a row of the level; only a
// record the condition leaves out without a section of its own writes nothing.
void replacedLine(EngineState &st, int n, const ExportCaller &caller, LevelRows &rows, const QString &head)
{
    const QString se = st.exportLineSection;
    st.exportLineSection.clear();
    // The record's own line in bold, never an item: it stays without items as it is printed.
    (void)n;
    (void)caller;
    sectionRow(st, se, rows, head, false);
}

// The value lines of the current record `rs`: one per row of its group, or one.
void recordLines(EngineState &st, int n, db::Recordset &rs, const ExportCaller &caller, LevelRows &rows,
                 ValueLists &lists, const QString &head)
{
    const QString grupa = defValue(st, numberedName("TELO", n), QStringLiteral("GRUPA1"));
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
        // Items left out: the record with a group is one row, of its items' sums and of what its
        // closing section places at the columns (the partner's balance).
        const bool leftOut = lists.leftOut(st, n, caller);
        const std::vector<vb::Variant> before = st.columnSums;
        std::vector<char> summed(size_t(st.columnCount()) + 1, 0);
        for (auto g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
            valueLine(st, n, caller, rows, lists, head, &summed);
        st.inGroup = false;
        if (leftOut) {
            std::vector<ExportCell> cells = emptyCells(st);
            for (int i = 1; i < int(cells.size()) && i < int(st.columnSums.size()); ++i) {
                if (!summed[size_t(i)])
                    continue;
                const vb::Currency value = core::NzCurrency(st.columnSums[size_t(i)])
                    - (size_t(i) < before.size() ? core::NzCurrency(before[size_t(i)]) : vb::Currency());
                // As the sums row prints them: a sum of nothing stays empty.
                if (value == vb::Currency())
                    continue;
                const vb::Variant sum(value);
                const ValueList &list = lists.of(st, n, i);
                ExportCell &cell = cells[size_t(i)];
                if (list.formatted && !list.isBool) {
                    cell.kind = ExportCell::Kind::Formatted;
                    cell.value = sum;
                    cell.format = list.format;
                    cell.text = vb::Format(sum, cell.format);
                } else {
                    cell.kind = ExportCell::Kind::Plain;
                    cell.value = sum;
                }
            }
            // What the closing section places at the columns is the record's line as printed (a
            // partner's balance); without such a section the items' sums stand for it.
            std::vector<ExportCell> closing = emptyCells(st);
            placeSectionTexts(st, {numberedName("TELO_KONEC", n)}, closing);
            const bool closes = std::any_of(closing.begin(), closing.end(),
                                            [](const ExportCell &c) { return c.kind != ExportCell::Kind::LeftOut; });
            writeRow(st, rows, head, closes ? closing : cells);
        }
    } else {
        valueLine(st, n, caller, rows, lists, head);
    }
}

// Gathers the texts the head sections of a record place by position while it lives.
class HeadTexts {
public:
    explicit HeadTexts(EngineState &st) : st_(st), previous_(st.exportHeadTexts)
    {
        st_.exportHeadTexts = &texts_;
        st_.exportHeadSections.clear();
    }
    ~HeadTexts()
    {
        st_.exportHeadTexts = previous_;
        st_.exportHeadSections.clear();
    }
    HeadTexts(const HeadTexts &) = delete;
    HeadTexts &operator=(const HeadTexts &) = delete;
    QString text() const { return texts_.join(QLatin1Char(' ')); }
    // The sections run since (not the level's own: what they place at columns is a row's).
    QStringList sections() const
    {
        QStringList out;
        for (const QString &se : st_.exportHeadSections)
            if (!se.startsWith(QLatin1String("TELO")) && !out.contains(se))
                out << se;
        return out;
    }

private:
    EngineState &st_;
    QStringList *previous_;
    QStringList texts_;
};

// The records of level n; false when the user cancelled the run at the label prompt.
bool levelRecords(EngineState &st, int n, const ExportCaller &caller, ExportRowWriter &writer, LevelRows &rows)
{
    const int k = defWhole(defValue(st, numberedName("TELO", n), QStringLiteral("RS")), true);
    if (k <= 0 || k >= kRecordsetSlots)
        return true;
    XSEKCIJA(st, numberedName("ZAC_STANJE", n));
    auto rs = st.recordsets[size_t(k)];
    if (!rs || (rs->BOF() && rs->EOF()))
        return true;
    rs->MoveFirst();
    ValueLists lists;
    if (!st.progressHidden && st.showProgress)
        st.showProgress(writer.progressLabel(st));
    // The head of the rows: what the record's head sections placed, kept for the records after it
    // until one places its own (a cost centre's name is printed above its first row only).
    QString head;
    while (!rs->EOF() && !core::runState().stopRequested) {
        bool line = true;
        QStringList headSections;
        {
            HeadTexts texts(st);
            XSEKCIJA(st, numberedName("TELO_INIT", n));
            if (exportLabelPrompt(st, caller))
                return false;
            XSEKCIJA(st, numberedName("TELO_VSTOP", n));
            st.exportLineSection.clear();
            for (int c = 0; c < st.bodyCopies; ++c)
                XSEKCIJA(st, numberedName("TELO", n), line);
            if (const QString t = texts.text(); !t.isEmpty())
                head = t;
            headSections = texts.sections();
        }
        // Items left out: a head that places figures at the columns (a document's totals above
        // its lines) is a row of its own.
        if (line && lists.leftOut(st, n, caller) && !headSections.isEmpty()) {
            std::vector<ExportCell> cells = emptyCells(st);
            placeSectionTexts(st, headSections, cells);
            writeRow(st, rows, head, cells);
        }
        if (line) {
            recordLines(st, n, *rs, caller, rows, lists, head);
            XSEKCIJA(st, QStringLiteral("KONEC_GRUPE1"));
        } else {
            replacedLine(st, n, caller, rows, head);
        }
        if (writer.closingSections)
            XSEKCIJA(st, numberedName("TELO_KONEC", n));
        rs->MoveNext();
        if (st.yield)
            st.yield();
    }
    if (writer.closingSections)
        XSEKCIJA(st, numberedName("VSOTA", n));
    return true;
}

} // namespace

const QString kHeadCaption = QStringLiteral("Pripada");

bool levelLeavesOutItems(const EngineState &st, int n, bool withoutItems)
{
    if (n != 1 || !withoutItems)
        return false;
    // Items are rows under a head: the record's group, rows below what the record's own sections
    // print (a document above its lines), or the detail of the levels after it (the invoices of
    // an invoice book under its recapitulation).
    if (!core::isBlank(defValue(st, numberedName("TELO", n), QStringLiteral("GRUPA1"))))
        return true;
    if (defCount(st, QStringLiteral("TELO"), QStringLiteral("NRS")) > 1)
        return true;
    for (const char *section : {"TELO_INIT", "TELO_VSTOP", "TELO"})
        if (defWhole(defValue(st, numberedName(section, n), QStringLiteral("NT")), true) > 0)
            return true;
    return false;
}

bool exportHoldsNoFigure(const EngineState &st) { return st.exportValueRows > 0 && st.exportFilledCells == 0; }

void exportBody(EngineState &st, const ExportCaller &caller, ExportRowWriter &writer)
{
    st.inGroup = false;
    const int last = defCount(st, QStringLiteral("TELO"), QStringLiteral("NRS"));
    XSEKCIJA(st, QStringLiteral("TELO"));
    st.bodyCopies = 1;
    for (int n = 1; n <= last; ++n) {
        st.bodyLevel = n;
        writer.setColumns(st, numberedName("POLJA", n));
        XSEKCIJA(st, numberedName("ZACETEK", n));
        LevelRows rows(st, writer);
        const bool done = levelRecords(st, n, caller, writer, rows);
        rows.finish();
        if (!done)
            return;
        if (writer.closingSections) {
            XSEKCIJA(st, numberedName("KONEC_INIT", n));
            XSEKCIJA(st, numberedName("KONEC", n));
            writer.endLevel(st);
        }
    }
    if (writer.closingSections)
        XSEKCIJA(st, QStringLiteral("KONEC_STRANI"));
}

} // namespace report
