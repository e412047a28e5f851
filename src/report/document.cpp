#include "report/document.h"
#include "report/exportbody.h"

#include "report/cells.h"
#include "report/columns.h"
#include "report/conditions.h"
#include "report/definition.h"
#include "report/draw.h"
#include "report/expression.h"
#include "report/fonts.h"
#include "report/pages.h"
#include "report/printersurface.h"
#include "report/rounding.h"
#include "report/outputservices.h"
#include "report/sections.h"
#include "report/sqlsource.h"

#include "core/cini.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/tols.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/print/printsurface.h"
#include "platform/text/textkey.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#include <QRegularExpression>

#include <cmath>

namespace report {
namespace {

bool &stopFlag()
{
    return core::runState().stopRequested;
}

QString key(const EngineState &st, const QString &section, const QString &k)
{
    return defValue(st, section, k);
}

double strando(const EngineState &st)
{
    return vb::Val(st.dialog().Strando());
}

double stranod(const EngineState &st)
{
    return vb::Val(st.dialog().Stranod());
}

// The recordset of a slot that a level or a run names; a slot beyond 50 or never opened is an
// error of the definition.
db::Recordset &slot(EngineState &st, int k, const QString &section)
{
    if (k < 0 || k >= kRecordsetSlots)
        throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("ZEV"),
                        QStringLiteral("Zbirka zapisov RS%1 (%2) je zunaj meja 0 do 50.").arg(k).arg(section));
    auto &rs = st.recordsets[size_t(k)];
    if (!rs || rs->State() != db::adStateOpen)
        throw vb::Error(91, QStringLiteral("ZEV"),
                        QStringLiteral("Zbirka zapisov RS%1 (%2) ni odprta.").arg(k).arg(section));
    return *rs;
}

bool hasRecords(const db::Recordset &rs)
{
    return !(rs.BOF() && rs.EOF());
}

void showStatus(DocumentRun &run, const QString &label)
{
    if (run.showProgress)
        run.showProgress(QStringLiteral("Priprava izpisa"), label);
    else if (run.st.showProgress)
        run.st.showProgress(label);
}

// The sum of a column with one more value (Null counts as 0); whole numbers and amounts are
// added exactly, other numbers as doubles.
vb::Variant addToSum(const vb::Variant &sum, const vb::Variant &value)
{
    const vb::Variant v = value.isNull() || value.isEmpty() ? vb::Variant(vb::Currency{}) : value;
    const auto exact = [](const vb::Variant &x) {
        const vb::VarType t = x.type();
        return x.isEmpty() || t == vb::VarType::Currency || t == vb::VarType::Integer || t == vb::VarType::Long ||
               t == vb::VarType::Boolean;
    };
    if (exact(sum) && exact(v))
        return vb::Variant(core::NzCurrency(sum) + v.toCurrency());
    return vb::Variant((sum.isEmpty() ? 0.0 : sum.toDouble()) + v.toDouble());
}

bool sumIsZero(const vb::Variant &sum)
{
    if (sum.isEmpty() || sum.isNull())
        return true;
    if (sum.type() == vb::VarType::Currency)
        return sum.currencyValue().raw == 0;
    return sum.toDouble() == 0;
}

// The value rounded to cents the way the amounts are printed: CCur(Format(CCur(v), "##########.00")).
vb::Variant roundedToCents(const vb::Variant &value)
{
    const vb::Currency c = core::NzCurrency(value);
    QString t = vb::Format(vb::Variant(c), QStringLiteral("##########.00"));
    t.replace(QLatin1Char('.'), QString()).replace(QLatin1Char(','), QLatin1Char('.'));
    return vb::Variant(vb::Currency::fromDouble(vb::Val(t)));
}

struct Cell {
    QString text;
};

// The value list of a column taken apart: the expression, the format (or the two texts of a
// BOOL column) and what follows them (the sum marker). The parts depend on the text alone, so
// each distinct text is taken apart once.
struct CellList {
    bool blank = true;        // nothing to print: the expression is not evaluated
    QString expression;
    Expression compiled;      // the expression, compiled once with its fields' positions
    bool hasFormat = false;
    QString format;           // as written
    QString trimmedFormat;
    bool isBool = false;
    QString yes, no;
    QString rest;             // after the format; for BOOL after the text for true
    QString restAfterNo;      // BOOL: after the text for false
    bool leadingBlank = false; // the format begins with a blank: the text is put to the right
    // The sum marker of `rest` and of `restAfterNo`: the column's sum takes the value ("S"),
    // the value rounded to cents ("S2"), or nothing.
    enum class Sum { None, Value, Cents };
    Sum sum = Sum::None, sumAfterNo = Sum::None;
    static Sum sumOf(const QString &marker)
    {
        return marker == QLatin1String("S") ? Sum::Value : marker == QLatin1String("S2") ? Sum::Cents : Sum::None;
    }
};

std::shared_ptr<const CellList> cellList(const QString &list)
{
    static QHash<text::TextKey, std::shared_ptr<const CellList>> cache;
    auto it = cache.constFind(list);
    if (it != cache.constEnd())
        return *it;
    auto made = std::make_shared<CellList>();
    CellList &c = *made;
    const ValueListParts p = valueListParts(list);
    c.rest = list;
    if (!list.trimmed().isEmpty()) {
        c.blank = false;
        c.expression = p.expression;
        c.compiled = Expression(c.expression);
        c.rest = p.afterExpression;
        if (!p.afterExpression.trimmed().isEmpty()) {
            c.hasFormat = true;
            c.format = p.format;
            c.trimmedFormat = c.format.trimmed();
            c.isBool = c.trimmedFormat.toUpper() == QLatin1String("BOOL");
            c.rest = p.afterFormat;
            if (c.isBool) {
                c.yes = p.yes;
                c.rest = p.afterYes;
                c.no = p.no;
                c.restAfterNo = p.afterNo;
            }
        }
    }
    c.leadingBlank = c.format.startsWith(QLatin1Char(' '));
    c.sum = CellList::sumOf(c.rest);
    c.sumAfterNo = CellList::sumOf(c.restAfterNo);
    if (cache.size() > 10000)
        cache.clear();
    cache.insert(list, made);
    return made;
}

// Evaluates the value list of column i and applies its sum marker; `print` says whether the
// cell text is wanted.
Cell cellOf(EngineState &st, const CellList &list, int i, bool print)
{
    Cell c;
    if (list.blank)
        return c;
    const vb::Variant value = exactAmount(list.compiled.evaluate(st));
    if (!list.hasFormat) {
        if (print)
            c.text = valueText(value);
        return c;
    }
    CellList::Sum sum = list.sum;
    if (list.isBool) {
        const bool truth = !value.isNull() && !value.isEmpty() && vb::CBool(value);
        if (!truth)
            sum = list.sumAfterNo;
        if (print)
            c.text = truth ? list.yes : list.no;
    } else if (print) {
        c.text = vb::Format(value, list.trimmedFormat);
        if (list.leadingBlank)
            c.text.prepend(QLatin1Char(' '));
    }
    if (size_t(i) < st.columnSums.size()) {
        if (sum == CellList::Sum::Value)
            st.columnSums[size_t(i)] = addToSum(st.columnSums[size_t(i)], value);
        else if (sum == CellList::Sum::Cents)
            st.columnSums[size_t(i)] = addToSum(st.columnSums[size_t(i)], roundedToCents(value));
    }
    return c;
}

// Ends a printed row: the pen goes below the lowest line of the row.
void endRow(EngineState &st)
{
    if (st.rawApi && st.raw) {
        st.raw->RawSpoolWrite(st.lineBreak, true);
        return;
    }
    draw::setY(st, st.rowBottom);
    draw::newLine(st);
}

void ruleAcross(EngineState &st)
{
    draw::setX(st, st.tableOffsetX);
    draw::line(st, std::nullopt, QPointF(st.tableWidth, st.out().CurrentY()));
    draw::setY(st, st.out().CurrentY() + 10);
}

// A page break before more lines of level n: when `Vr` lines no longer fit, the page ends and
// the next one begins with the page header and the column header. False when the break passed
// the last page asked for (the run then ends).
bool breakBefore(DocumentRun &run, int n, int Vr)
{
    EngineState &st = run.st;
    if (!Nova_stran(st, Vr, st.separatorTop, n))
        return true;
    if (strando(st) < st.sheetNumber)
        return false;
    DOKglava(st);
    dokPolja(st, numberedName("POLJA", n));
    st.separatorTop = st.out().CurrentY();
    if (!run.faxRun && !st.progressHidden)
        showStatus(run, QStringLiteral("Stran: %1").arg(st.pageNumber));
    return true;
}

// The item rows of one record (one, or one per child row of an item-form group). A group's
// rows go on on the next page when the page is full. False when the page range ended the run.
bool itemRows(DocumentRun &run, int n)
{
    EngineState &st = run.st;
    // "Postavke: Ne" leaves out the items of a record, never the rows of a list (level 1 without
    // a group): those are the report.
    const bool printed = !levelLeavesOutItems(st, n, handover().DOKBREZPOSTAVK);
    static NumberedNames poljaOf("POLJA"), afterRowOf("TELO_ZAPOSTAVKO"), cellKey("P", "D");
    const QString &polja = poljaOf(n);
    const QString &afterRow = afterRowOf(n);
    std::vector<std::shared_ptr<const CellList>> lists;
    for (;;) {
        if (st.inGroup && (!st.groupRecordset || st.groupRecordset->EOF()))
            break;
        if (printed && st.inGroup && !breakBefore(run, n, st.pageEndReserve))
            return false;
        int x = int(std::nearbyint(st.tableOffsetX));
        st.rowBottom = st.out().CurrentY();
        dokfont(st, polja);
        const int cols = st.columnCount();
        // The value lists of the columns (P<i>D of POLJA<n>), taken apart once for the rows of
        // the group: the definition does not change while it prints.
        if (lists.size() != size_t(cols) + 1) {
            lists.assign(size_t(cols) + 1, nullptr);
            for (int i = 1; i <= cols; ++i)
                lists[size_t(i)] = cellList(defValue(st, polja, cellKey(i)));
        }
        for (int i = 1; i <= cols; ++i) {
            Cell c = cellOf(st, *lists[size_t(i)], i, printed);
            if (printed)
                x = pt(st, std::move(c.text), x, st.columnWidths[size_t(i)], st.columnGap);
        }
        if (cols > 0 && printed) {
            endRow(st);
            SEKCIJA(st, afterRow);
        }
        if (!st.inGroup)
            break;
        st.groupRecordset->MoveNext();
    }
    return true;
}

bool groupAndRows(DocumentRun &run, int n, db::Recordset &rs)
{
    EngineState &st = run.st;
    const QString telo = numberedName("TELO", n);
    const QString field = key(st, telo, QStringLiteral("GRUPA1"));
    if (!field.trimmed().isEmpty()) {
        const vb::Variant v = rs.Fields(field.trimmed()).Value();
        st.groupRecordset = std::dynamic_pointer_cast<db::Recordset>(v.objectValue());
        if (!st.groupRecordset)
            throw vb::Error(13, QStringLiteral("ZEV"),
                            QStringLiteral("Polje %1 (%2) ne vsebuje podrejenih zapisov.").arg(field, telo));
        st.inGroup = true;
        if (!key(st, QStringLiteral("GRUPA1"), QStringLiteral("NT")).isEmpty()) {
            for (; !st.groupRecordset->EOF(); st.groupRecordset->MoveNext()) {
                if (!breakBefore(run, n, st.pageEndReserve))
                    return false;
                SEKCIJA(st, QStringLiteral("GRUPA1"));
            }
            SEKCIJA(st, QStringLiteral("VSOTA_GRUPA1"));
            st.inGroup = false;
        }
    }
    if (!itemRows(run, n))
        return false;
    SEKCIJA(st, QStringLiteral("KONEC_GRUPE1"));
    return true;
}

// The page-foot reserve of the current record from KONEC_STRANI of TELO<n>: "a" or "a,b[,l]".
int reserveFor(EngineState &st, int n, db::Recordset &rs)
{
    QString v = key(st, numberedName("TELO", n), QStringLiteral("KONEC_STRANI"));
    if (v.trimmed().isEmpty())
        return 6;
    const int a = defWhole(core::NextToken(v));
    if (v.trimmed().isEmpty())
        return a;
    const int b = defWhole(core::NextToken(v));
    const QString lt = core::NextToken(v);
    const double l = lt.trimmed().isEmpty() ? 10 : defNumber(lt);
    return double(rs.RecordCount() - rs.AbsolutePosition()) <= l ? b : a;
}

// The lines a level's head takes below the current position: the texts of ZACETEK<n> that
// begin a line, the column heads' caption lines and their rule.
int headLines(EngineState &st, int n)
{
    const QString z = numberedName("ZACETEK", n);
    int lines = 0;
    const int nt = defWhole(key(st, z, QStringLiteral("NT")), true);
    for (int i = 1; i <= nt; ++i) {
        QString pos = key(st, z, QStringLiteral("T%1P").arg(i));
        core::NextToken(pos);
        if (vb::Trim(core::NextToken(pos)).toUpper() == QLatin1String("LF"))
            ++lines;
    }
    if (st.columnCount() == 0)
        return lines;
    qsizetype captions = 1;
    for (int k = 1; k <= st.columnCount(); ++k) {
        QString h = st.columnHeaders[size_t(k)];
        qsizetype l = 0;
        while (!h.isEmpty()) {
            core::NextLine(h);
            ++l;
        }
        captions = std::max(captions, l);
    }
    return lines + int(captions) + 1;
}

// A level's head is kept with its first line: when the head and the room the first record asks
// for do not fit below the current position, the page ends before the head. False when the page
// range ended the run there.
bool keepHeadWithFirstLine(DocumentRun &run, int n, db::Recordset &rs)
{
    EngineState &st = run.st;
    double noSeparators = 0;
    if (!Nova_stran(st, headLines(st, n) + reserveFor(st, n, rs), noSeparators, n))
        return true;
    if (strando(st) < st.sheetNumber)
        return false;
    DOKglava(st);
    return true;
}

// The sums row and the closing rules of a level that had records.
void levelEnd(DocumentRun &run, int n)
{
    EngineState &st = run.st;
    const bool hasColumns = st.columnCount() > 0;
    SEKCIJA(st, numberedName("KONEC_POSTAVK", n));
    if (hasColumns)
        ruleAcross(st);
    const double y = st.out().CurrentY();
    SEKCIJA(st, numberedName("VSOTA", n));
    draw::setY(st, y);

    int x = int(std::nearbyint(st.tableOffsetX));
    if (st.rawMode)
        draw::setX(st, x);
    const QString polja = numberedName("POLJA", n);
    for (int i = 1; i <= st.columnCount(); ++i) {
        const vb::Variant &sum = st.columnSums[size_t(i)];
        if (!sumIsZero(sum)) {
            const QString format = valueListParts(key(st, polja, QStringLiteral("P%1D").arg(i))).format;
            QString text = vb::Format(sum, format.trimmed());
            if (format.startsWith(QLatin1Char(' ')))
                text.prepend(QLatin1Char(' '));
            x = pt(st, text, x, st.columnWidths[size_t(i)], st.columnGap);
        } else if (st.rawMode) {
            x = pt(st, QStringLiteral(" "), x, st.columnWidths[size_t(i)], st.columnGap);
        } else {
            x += st.columnWidths[size_t(i)] + st.columnGap;
        }
    }
    if (st.rawApi && st.raw)
        st.raw->RawSpoolWrite(st.lineBreak, true);
    else
        draw::newLine(st);

    if (hasColumns) {
        draw::setX(st, st.tableOffsetX);
        if (key(st, numberedName("VSOTA", n), QStringLiteral("crta2")) != QLatin1String("NE")) {
            draw::setY(st, st.out().CurrentY() + 10);
            draw::line(st, std::nullopt, QPointF(st.tableWidth, st.out().CurrentY()));
        }
        if (key(st, numberedName("TELO", n), QStringLiteral("crte")) != QLatin1String("NE"))
            SEPcrte(st, st.separatorTop);
    }
}

// A column whose value is a plain field of a recordset must name a field that exists: a
// misspelt name would otherwise print empty cells without a word.
void checkColumnFields(EngineState &st, int n)
{
    static const QRegularExpression plainField(QStringLiteral("^RS(\\d+)\\.(\\w+)$"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::UseUnicodePropertiesOption);
    const QString polja = numberedName("POLJA", n);
    for (int i = 1; i <= st.columnCount(); ++i) {
        const QString expression = valueListParts(key(st, polja, QStringLiteral("P%1D").arg(i))).expression;
        const QRegularExpressionMatch m = plainField.match(expression.trimmed());
        if (!m.hasMatch())
            continue;
        const int k = m.captured(1).toInt();
        if (k >= kRecordsetSlots || !st.recordsets[size_t(k)])
            continue; // the evaluator reports what it can
        db::Recordset &rs = *st.recordsets[size_t(k)];
        try {
            rs.Fields(m.captured(2));
        } catch (const vb::Error &) {
            throw vb::Error(3265, QStringLiteral("ZEV"),
                            QStringLiteral("Polja %1 ni v zbirki zapisov RS%2 (%3, P%4D).")
                                .arg(m.captured(2))
                                .arg(k)
                                .arg(polja)
                                .arg(i));
        }
    }
}

// The last page asked for is done: the records left are passed over and the run ends.
void endedByRange(DocumentRun &run, db::Recordset &rs)
{
    EngineState &st = run.st;
    rs.MoveLast();
    rs.MoveNext();
    stopFlag() = true;
    run.rangeEnded = true;
    if (run.loopMode && st.recordsets[0])
        st.recordsets[0]->MoveLast();
}

// Returns false when the body run must end at once (range end, label prompt cancelled).
bool recordLoop(DocumentRun &run, int n, int k, db::Recordset &rs)
{
    EngineState &st = run.st;
    const QString telo = numberedName("TELO", n);
    const QString polja = numberedName("POLJA", n);
    rs.MoveFirst();
    checkColumnFields(st, n);
    SEKCIJA(st, numberedName("RS_INIT", n));
    if (!st.progressHidden)
        showStatus(run, QStringLiteral("Stran: %1").arg(st.pageNumber));
    else
        yieldEvents(st);
    (void)k;
    while (!rs.EOF() && !stopFlag()) {
        SEKCIJA(st, numberedName("TELO_INIT", n));
        st.pageEndReserve = reserveFor(st, n, rs);
        if (!breakBefore(run, n, st.pageEndReserve)) {
            endedByRange(run, rs);
            return false;
        }
        SEKCIJA(st, numberedName("TELO_VSTOP", n));
        bool line = true;
        const int copies = st.bodyCopies;
        for (int c = 0; c < copies; ++c)
            SEKCIJA(st, telo, line);
        if (line && !groupAndRows(run, n, rs)) {
            endedByRange(run, rs);
            return false;
        }
        SEKCIJA(st, numberedName("TELO_KONEC", n));
        if (run.settings.rowLines && line) {
            draw::setX(st, st.tableOffsetX);
            draw::line(st, std::nullopt, QPointF(st.tableWidth, st.out().CurrentY()));
            draw::setY(st, st.out().CurrentY() + 10);
        }
        rs.MoveNext();
        if (!stopFlag())
            yieldEvents(st);
    }
    st.inItemBody = false;
    return true;
}

} // namespace

void DOKtelo(DocumentRun &run, const QString &se)
{
    EngineState &st = run.st;
    st.inGroup = false;
    const int last = defWhole(key(st, se, QStringLiteral("NRS")));
    int first = defWhole(key(st, se, QStringLiteral("ZacRS")));
    if (first == 0)
        first = 1;
    // The body's own texts stand before its levels' records: a page break in a block of them
    // prints no column headers, also after a copy that a page range ended among the records.
    st.inItemBody = false;
    SEKCIJA(st, se);
    st.bodyCopies = 1;
    for (int n = first; n <= last; ++n) {
        st.bodyLevel = n;
        // A group of an earlier level does not reach into this one.
        st.inGroup = false;
        st.groupRecordset.reset();
        const QString polja = numberedName("POLJA", n);
        DOKPostaviSirine(st, polja);
        setColumnEdges(st);
        const int k = defWhole(key(st, numberedName("TELO", n), QStringLiteral("RS")));
        if (k > 0 && n > first) {
            db::Recordset &rs = slot(st, k, numberedName("TELO", n));
            if (hasRecords(rs) && !keepHeadWithFirstLine(run, n, rs)) {
                stopFlag() = true;
                run.rangeEnded = true;
                return;
            }
        }
        SEKCIJA(st, numberedName("ZACETEK", n));
        dokPolja(st, polja);
        st.inItemBody = true;
        st.separatorTop = st.out().CurrentY();
        if (k > 0) {
            db::Recordset &rs = slot(st, k, numberedName("TELO", n));
            SEKCIJA(st, numberedName("ZAC_STANJE", n));
            if (hasRecords(rs)) {
                if (!recordLoop(run, n, k, rs))
                    return;
                // The sums row and its rules stay on the page with the rows above them.
                if (!breakBefore(run, n, 2)) {
                    stopFlag() = true;
                    run.rangeEnded = true;
                    return;
                }
                levelEnd(run, n);
            }
        }
        SEKCIJA(st, numberedName("KONEC_INIT", n));
        SEKCIJA(st, numberedName("KONEC", n));
    }
    SEKCIJA(st, QStringLiteral("KONEC_STRANI"));
}

bool openRunRecordsets(DocumentRun &run, int from)
{
    EngineState &st = run.st;
    const QString rsSection = QStringLiteral("RS");
    const int last = defWhole(key(st, rsSection, QStringLiteral("RSNUM")), true);
    // The documents' queries read once for the run start reading now, beside recordset 0.
    if (run.loopMode && from == 0) {
        QString driver = recordsetSql(st, rsSection, 0);
        PARAMETRIVSQL(driver);
        run.slices.driverQuery(driver, key(st, rsSection, QStringLiteral("CN0")));
        for (int i = 1; i <= last && i < kRecordsetSlots; ++i) {
            const QString sql = recordsetSql(st, rsSection, i);
            if (!sql.isEmpty() && key(st, rsSection, QStringLiteral("RS%1").arg(i)).toUpper() != QLatin1String("RS0"))
                run.slices.prefetch(st, i, sql, key(st, rsSection, QStringLiteral("CN%1").arg(i)));
        }
    }
    for (int i = from; i <= last; ++i) {
        if (i >= kRecordsetSlots)
            slot(st, i, rsSection);
        const QString rsKey = key(st, rsSection, QStringLiteral("RS%1").arg(i));
        if (rsKey.toUpper() == QLatin1String("RS0")) {
            auto rs0 = handover().Rs0;
            if (!rs0)
                throw vb::Error(91, QStringLiteral("ZEV"),
                                QStringLiteral("Zbirka zapisov RS%1 naj bi bila podana ob klicu izpisa, a je ni.").arg(i));
            st.recordsets[size_t(i)] = rs0;
            if (rs0->RecordCount() > 0)
                rs0->MoveFirst();
        } else {
            QString sql = recordsetSql(st, rsSection, i);
            QString cn = key(st, rsSection, QStringLiteral("CN%1").arg(i));
            if (!sql.isEmpty() && !(run.loopMode && i > 0 && run.slices.open(st, i, sql, cn))) {
                PARAMETRIVSQL(sql);
                st.recordsets[size_t(i)] = std::make_shared<db::Recordset>();
                st.recordsets[size_t(i)]->setCursorLocation(db::adUseClient);
                try {
                    ODPRI_SQL(st, sql, cn, i);
                } catch (const db::SumNotHeld &) {
                    // Its words name the column and the rows as the user knows them.
                    throw;
                } catch (const vb::Error &e) {
                    throw vb::Error(e.number(), e.source(),
                                    QStringLiteral("RS%1: %2").arg(i).arg(e.description()));
                }
            }
            QString sort = key(st, rsSection, QStringLiteral("RSSORT%1").arg(i));
            if (!sort.isEmpty()) {
                PARAMETRIVSQL(sort, false);
                try {
                    if (st.recordsets[size_t(i)])
                        st.recordsets[size_t(i)]->setSort(sort);
                } catch (const vb::Error &) {
                    // A sort the data cannot take leaves the read order.
                }
                yieldEvents(st);
                yieldEvents(st);
            }
        }
        if (i == 0) {
            db::Recordset &rs0 = slot(st, 0, rsSection);
            if (!hasRecords(rs0)) {
                run.emptyLoop = true;
                return false;
            }
            rs0.MoveFirst();
            SEKCIJA(st, QStringLiteral("INIT0"));
            PARSET(st, QStringLiteral("PARSET"));
        }
    }
    return true;
}

void DOKtisk(DocumentRun &run)
{
    EngineState &st = run.st;
    if (st.definitionFile.isEmpty())
        return;
    requireDefinition(st, QStringLiteral("NASTAVITVE"));
    const QString nast = QStringLiteral("NASTAVITVE");
    const auto readLoop = [&] {
        run.loopMode = key(st, QStringLiteral("RS"), QStringLiteral("RS(0)")).toUpper() == QLatin1String("LOOP");
    };
    readLoop();
    Handover &h = handover();
    if (run.loopMode) {
        const QString v = key(st, nast, QStringLiteral("VSAKNASVOJOSTRAN"));
        if (v > QLatin1String(" ")) {
            if (v.toUpper() == QLatin1String("DA"))
                h.Vsaknasvojostran = true;
            else if (v.toUpper() == QLatin1String("NE"))
                h.Vsaknasvojostran = false;
        }
    }
    stopFlag() = false;
    st.pageNumber = 0;
    run.rangeEnded = false;
    run.emptyLoop = false;
    const bool nedovoliAtStart = h.Nedovolistatus;

    int copies = std::max(1, int(vb::Val(QString::number(run.settings.copies))));
    int passes = copies;
    if (st.toScreen()) {
        passes = 1;
    } else if (!run.settings.collated && !run.loopMode) {
        passes = 1;
        auto *ps = dynamic_cast<PrinterSurface *>(st.printer.get());
        bool refused = ps == nullptr;
        if (ps) {
            try {
                ps->surface().setCopies(copies);
            } catch (const vb::Error &) {
                refused = true;
            }
        }
        if (refused)
            passes = copies;
    }

    // The end of a document on the printer. A stopped document is not sent on as if it were
    // complete. The copies of a run go into one print job: the next copy begins on a new sheet
    // (a PDF file holds them all, where separate jobs would overwrite it).
    bool nextCopyOnNewSheet = false;
    const auto endDocument = [&](bool moreCopies) {
        resumePrinter(st, false); // the range never began in this copy: nothing of it stays
        Surface &o = st.out();
        // Every sheet came before the first page asked for: the one still held was not asked for.
        const bool beforeTheRange = stranod(st) > st.sheetNumber;
        if (st.rawApi || (stopFlag() && !run.rangeEnded) || beforeTheRange)
            o.KillDoc();
        else if (moreCopies)
            nextCopyOnNewSheet = true;
        else
            o.EndDoc();
    };

    for (int copy = 0; copy < passes; ++copy) {
        run.slices.reset();
        // The page range ended the copy before: the next copy prints its range again.
        if (copy > 0 && run.rangeEnded) {
            stopFlag() = false;
            run.rangeEnded = false;
        }
        bool firstDocument = true;
        bool topOfPage = true;
        bool pageHead = false;
        double headerHeight = 0;
        st.sheetNumber = 1;
        st.headerCount = 0;

        const QString nacin = key(st, nast, QStringLiteral("NACIN")).toUpper();
        st.rawMode = nacin.startsWith(QLatin1String("GENERIC"));
        st.rawXp = nacin == QLatin1String("GENERICXP");
        st.rawApi = nacin == QLatin1String("GENERICAPI");
        const int nvar = keyNumber(st, nast, QStringLiteral("NVAR"), [](const QString &v) { return defWhole(v, true); });
        h.ReportVars.assign(size_t(std::max(0, nvar)) + 1, vb::Variant());
        readLoop();

        for (;;) {
            if (!openRunRecordsets(run, firstDocument && run.loopMode ? 0 : 1))
                return;
            if (run.loopMode && st.recordsets[0] && !st.recordsets[0]->EOF()) {
                PARSET(st, QStringLiteral("PARSETF"));
                if (!run.faxRun && !h.Nedovolistatus) {
                    showStatus(run, QString());
                    h.Nedovolistatus = true;
                }
            }
            st.progressHidden = run.faxRun || h.Nedovolistatus;
            yieldEvents(st);

            bool hasData = false;
            bool dataLevels = false; // levels that print records of a recordset
            const int levels = defWhole(key(st, QStringLiteral("TELO"), QStringLiteral("NRS")), true);
            for (int a = 1; a <= levels && !hasData; ++a) {
                const QString telo = QStringLiteral("TELO%1").arg(a);
                const int k = defWhole(key(st, telo, QStringLiteral("RS")), true);
                dataLevels = dataLevels || k > 0;
                if (k > 0 && k < kRecordsetSlots && st.recordsets[size_t(k)] &&
                    st.recordsets[size_t(k)]->State() == db::adStateOpen && hasRecords(*st.recordsets[size_t(k)]))
                    hasData = true;
                else if (key(st, telo, QStringLiteral("EOF")) == QLatin1String("DA"))
                    hasData = true;
            }
            // A table report without a single record prints nothing at all: no empty page
            // with only its heads.
            if (!run.loopMode && dataLevels && !hasData) {
                run.emptyLoop = true;
                return;
            }

            if (hasData || firstDocument) {
                if (run.faxRun && run.faxDocument) {
                    run.faxDocument();
                    yieldEvents(st);
                }
                if (!st.toScreen()) {
                    const int wanted = st.dialog().Lezece() ? 2 : 1;
                    if (st.out().Orientation() != wanted)
                        st.out().setOrientation(wanted);
                }
                if (nextCopyOnNewSheet) {
                    // The printer holds the earlier copies: sheets of this one before the range
                    // are left out without them.
                    if (stranod(st) > st.sheetNumber)
                        holdPrinter(st);
                    else
                        st.out().NewPage();
                    nextCopyOnNewSheet = false;
                }
                // The output of the document's first sheet (a page break may change it).
                Surface &o = st.out();
                if (!st.rawApi) {
                    if (!st.toScreen())
                        o.setBackgroundOpaque(false);
                    draw::print(st, QString(), false);
                }
                st.tableWidth = int(printableRight(st));
                // A document that would begin on a page after the last one asked for is not
                // drawn at all: its head would otherwise stand below the foot of that page.
                bool afterTheRange = false;
                if (o.CurrentY() + headerHeight + 4 * o.TextHeight(QStringLiteral("H")) > printableBottom(st) || topOfPage) {
                    if (topOfPage) {
                        draw::setX(st, 0);
                        draw::setY(st, 0);
                        st.tableWidth = int(printableRight(st));
                        st.pageNumber = 0;
                    } else if (strando(st) <= st.sheetNumber) {
                        stopFlag() = true;
                        run.rangeEnded = true;
                        afterTheRange = true;
                        if ((run.loopMode || !h.Nedovolistatus) && run.hideProgress)
                            run.hideProgress();
                    } else {
                        NAREDI_NOVOSTRAN(st);
                    }
                }
                if (!afterTheRange) {
                    SETFONT(st);
                    if (run.loopMode && topOfPage) {
                        SEKCIJA(st, QStringLiteral("GLAVA0"));
                        pageHead = true;
                    }
                    DOKglava(st);
                    if (topOfPage)
                        headerHeight = st.out().CurrentY();
                    DOKtelo(run, QStringLiteral("TELO"));
                }
                if (!run.loopMode && !st.toScreen())
                    endDocument(copy + 1 < passes);
            }
            const bool printed = hasData || firstDocument;
            if (!run.loopMode)
                break;
            firstDocument = false;
            db::Recordset &rs0 = slot(st, 0, QStringLiteral("RS"));
            // The next document begins on a page of its own, or goes on on this one.
            const bool nextAfterTheRange =
                h.Vsaknasvojostran && printed ? strando(st) <= st.sheetNumber : strando(st) < st.sheetNumber;
            rs0.MoveNext();
            if (rs0.EOF() || stopFlag())
                break;
            if (nextAfterTheRange) {
                // Every page left comes after the last one asked for: the documents left and
                // the run's closing sections are not drawn.
                rs0.MoveLast();
                rs0.MoveNext();
                stopFlag() = true;
                run.rangeEnded = true;
                break;
            }
            PARSET(st, QStringLiteral("PARSET"));
            if (h.Vsaknasvojostran) {
                if (printed) {
                    if (!st.toScreen()) {
                        nextSheet(st);
                    } else {
                        if (stranod(st) <= st.sheetNumber)
                            storePreviewPage(st);
                        st.pageCommands.clear();
                        draw::cls(st);
                        yieldEvents(st);
                    }
                    ++st.sheetNumber;
                    st.headerCount = 0;
                }
            } else if (printed) {
                topOfPage = false;
            }
        }

        if (run.loopMode) {
            // When the page range ended the run, what closes it stands on a page after the
            // range: it is left out, not drawn below the foot of the range's last page.
            if (!run.rangeEnded) {
                if (pageHead)
                    SEKCIJA(st, QStringLiteral("KONEC0"));
                if (defKeyExists(st, QStringLiteral("KTELO"), QStringLiteral("NRS")))
                    DOKtelo(run, QStringLiteral("KTELO"));
            }
            if (!st.toScreen())
                endDocument(copy + 1 < passes);
        }
        h.Nedovolistatus = nedovoliAtStart;
        run.pages = st.sheetNumber;
        if (stopFlag() && !run.rangeEnded)
            break;
    }
}

namespace {

// A set-up entry of a preview run: recorded on the page and kept for printing any page later.
void recordSetup(EngineState &st, const QString &name, double value)
{
    MojGDIfun(st, name, 4, value);
    PreviewPage &setup = handover().previewSetup;
    for (PreviewEntry &e : setup)
        if (e.name == name) {
            e.arg = value;
            return;
        }
    setup.push_back(PreviewEntry{name, 4, value});
}

} // namespace

void tiskobr(DocumentRun &run)
{
    EngineState &st = run.st;
    installOutputServices(st);
    core::Cini &cache = core::iniCache();
    // The definition is read from memory for the whole run: a run reads its keys thousands of
    // times, and the file does not change while it prints. A cache another caller holds open
    // on the same file is left to that caller.
    const bool inMemory = core::iniCachePath() != st.definitionFile && !st.definitionFile.isEmpty();
    struct CacheCloser {
        bool on;
        core::Cini &c;
        EngineState &st;
        ~CacheCloser()
        {
            st.definitionHeld = false;
            st.definitionValues.clear();
            st.definitionSections.clear();
            st.definitionKeyLines.clear();
            if (on) {
                c.CloseINIFile();
                core::iniCachePath().clear();
            }
        }
    } closer{inMemory, cache, st};
    if (inMemory) {
        cache.OpenINIFile(st.definitionFile);
        core::iniCachePath() = st.definitionFile;
    }
    // The keys read from memory are also kept by their names for the run (the same test the
    // reads from memory make: the held path is more than a blank).
    st.definitionValues.clear();
    st.definitionSections.clear();
    st.definitionKeyLines.clear();
    st.definitionHeld = !st.definitionFile.isEmpty() && core::iniCachePath() == st.definitionFile
                        && QString::compare(st.definitionFile, QStringLiteral(" "), Qt::CaseSensitive) > 0;
    const QString family = handover().ImeIzpisa.left(3);
    if (family != QLatin1String("DOK") && family != QLatin1String("POR"))
        return;
    Surface &o = st.out();
    // The margins of a definition are counted from the paper's edge on every printer, whatever
    // edge the printer cannot print on, as on the preview's page.
    if (auto *ps = dynamic_cast<PrinterSurface *>(&o); ps && !st.toScreen())
        ps->setPaperOrigin(true);
    if (!st.toScreen() && !run.faxRun && run.settings.pageHeightInches > 0) {
        try {
            st.printerSurface().setHeight(run.settings.pageHeightInches * 1440);
            if (run.settings.savedPrinterWidth > 0)
                st.printerSurface().setWidth(run.settings.savedPrinterWidth);
        } catch (const vb::Error &) {
            // A printer that keeps its own paper size prints on it.
        }
    }
    const QString nast = QStringLiteral("NASTAVITVE");
    // Every run converts its texts by the code page of its own definition (print, preview, fax).
    st.codePage = key(st, nast, QStringLiteral("CP"));
    run.topMargin = std::lround(keyNumber(st, nast, QStringLiteral("ZG_ROB"), defTwips));
    run.leftMargin = std::lround(keyNumber(st, nast, QStringLiteral("LEVI_ROB"), defTwips));
    if (st.printerSurface().DeviceName().toUpper().contains(QLatin1String("FAX"))) {
        const QString fr = key(st, nast, QStringLiteral("FAXROB"));
        const long fax = fr.trimmed().isEmpty() ? 567 : std::lround(keyNumber(st, nast, QStringLiteral("FAXROB"), defTwips));
        run.topMargin += fax;
        run.leftMargin += fax;
    } else {
        run.leftMargin += std::lround(run.settings.leftMarginMm * 56.7);
        st.userMarginMm = run.settings.leftMarginMm;
    }
    st.pageTurned = turnedPageScale(st) != 1.0;
    if (run.topMargin != 0) {
        o.setScaleTop(-double(run.topMargin));
        if (st.toScreen())
            recordSetup(st, QStringLiteral("ScaleTop"), -double(run.topMargin));
    }
    if (run.leftMargin != 0) {
        o.setScaleLeft(-double(run.leftMargin));
        if (st.toScreen())
            recordSetup(st, QStringLiteral("ScaleLeft"), -double(run.leftMargin));
    }
    DOKtisk(run);
}

void preparePreviewSurface(EngineState &st)
{
    handover().previewSetup.clear();
    // The preview lays its pages out exactly as the printer does: an enlargement only zooms the
    // picture on the screen, so a page printed from the preview is the page printed directly.
    Surface &pic = st.out();
    Surface &prn = st.printerSurface();
    prn.setScaleMode(1);
    pic.setScaleMode(1);
    recordSetup(st, QStringLiteral("ScaleMode"), 1);
    const double W = prn.Width();
    pic.setWidth(W);
    recordSetup(st, QStringLiteral("Width"), W);
    pic.setScaleWidth(W);
    recordSetup(st, QStringLiteral("ScaleWidth"), W);
    const double H = prn.Height();
    pic.setHeight(H);
    recordSetup(st, QStringLiteral("Height"), H);
    // The preview measures its text on the printer's own metrics, so its pages break where the
    // printed ones do; the screen correction factors of a pixel picture are not needed.
    st.widthFactor = 1.0;
    st.heightFactor = 1.0;
    pic.setScaleHeight(H);
    recordSetup(st, QStringLiteral("ScaleHeight"), H);
    st.outputDevice = QStringLiteral("ZASLON");
}

QString refusedMessage(const LayoutRefused &refused, const QString &marginMm, bool lying)
{
    using Edge = LayoutRefused::Edge;
    const QString edge = refused.edge == Edge::Left    ? QStringLiteral("levi")
                         : refused.edge == Edge::Top   ? QStringLiteral("zgornji")
                         : refused.edge == Edge::Right ? QStringLiteral("desni")
                                                       : QStringLiteral("spodnji");
    if (!refused.byMargin)
        return QStringLiteral("Izpis je oblikovan za %1 list papirja: na %2 bi besedilo seglo čez %3 rob papirja. "
                              "Izberite »%4«.")
            .arg(lying ? QStringLiteral("pokončni") : QStringLiteral("ležeči"),
                 lying ? QStringLiteral("ležečem") : QStringLiteral("pokončnem"), edge,
                 lying ? QStringLiteral("Pokončno") : QStringLiteral("Ležeče"));
    const QString margin = marginMm.trimmed();
    if (refused.edge == Edge::Right)
        return QStringLiteral("Levi rob %1 mm je za ta izpis prevelik: besedilo bi seglo čez desni rob papirja. "
                              "Zmanjšajte levi rob.")
            .arg(margin);
    if (refused.edge == Edge::Left)
        return QStringLiteral("Levi rob %1 mm je za ta izpis premajhen: besedilo bi seglo čez levi rob papirja. "
                              "Povečajte levi rob.")
            .arg(margin);
    return QStringLiteral("Z levim robom %1 mm bi besedilo seglo čez %2 rob papirja. Popravite levi rob.")
        .arg(margin, edge);
}

QString pastTheEndMessage(int pages)
{
    return pages == 1 ? QStringLiteral("Izpis ima samo 1 stran.")
                      : QStringLiteral("Izpis ima samo %1 strani.").arg(pages);
}

RunResult runReport(DocumentRun &run, ui::Prompter &prompter)
{
    EngineState &st = run.st;
    const bool debug = !defValue(st, QStringLiteral("NASTAVITVE"), QStringLiteral("DEBUG")).isEmpty();
    const auto discard = [&] {
        resumePrinter(st, false);
        if (!st.toScreen() && st.outputTarget)
            st.out().KillDoc();
    };
    st.userMarginMm = 0;
    st.pageTurned = false;
    try {
        tiskobr(run);
    } catch (const LayoutRefused &refused) {
        st.userMarginMm = 0;
        st.pageTurned = false;
        run.refused = refused;
        discard();
        stopFlag() = false;
        if (run.hideProgress)
            run.hideProgress();
        return refused.byMargin ? RunResult::MarginRefused : RunResult::OrientationRefused;
    } catch (const vb::Error &e) {
        discard();
        stopFlag() = false;
        if (run.hideProgress)
            run.hideProgress();
        // Stored amounts that cannot all be added are named by their column and rows, as
        // everywhere else, not as a failure of the printing.
        if (core::tellSumNotHeld(e, prompter))
            return RunResult::Failed;
        if (debug)
            prompter.msgBox(QStringLiteral("Napaka %1: %2").arg(e.number()).arg(e.description()), ui::vbCritical,
                            QStringLiteral("Napaka"));
        else
            prompter.msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
        return RunResult::Failed;
    }
    st.userMarginMm = 0;
    st.pageTurned = false;
    if (run.hideProgress)
        run.hideProgress();
    if (run.emptyLoop)
        return RunResult::NothingToPrint;
    if (stopFlag() && !run.rangeEnded) {
        discard();
        return RunResult::Stopped;
    }
    // Every page came before the first one asked for: what the output still holds is the last
    // page, which was not asked for.
    if (vb::Val(st.dialog().Stranod()) > run.pages) {
        discard();
        return RunResult::PastTheEnd;
    }
    resumePrinter(st, false);
    if (!st.toScreen())
        st.out().EndDoc();
    return RunResult::Done;
}

} // namespace report
