// The statement grid fill of the cumulative window.
#include "obol/statementgrid.h"

#include "core/lookups.h"
#include "core/tols.h"
#include "obol/gridfigures.h"
#include "obol/obolsql.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace obol {

namespace {

const QString kEOF = QStringLiteral("EOF");

QString field(db::Recordset &rs, const char *name) { return core::NzString(rs.Fields(QString::fromLatin1(name))); }

bool sameChars(const QChar *p, const QChar *q, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// Equal texts, as QString's == tells, compared in line: the walk compares short codes, most of
// them copies of one text.
inline bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || sameChars(a.constData(), b.constData(), a.size()));
}

// A value's text as NzString gives it; a text value is not copied.
const QString &textOf(const vb::Variant &v, QString &converted)
{
    if (v.isString())
        return v.stringValue();
    converted = core::NzString(v);
    return converted;
}

bool hasRecords(const std::shared_ptr<db::Recordset> &rs)
{
    return rs && rs->State() == db::adStateOpen && rs->RecordCount() > 0;
}

// The running values of one fill.
class Fill {
public:
    Fill(grid::FlexGrid &g, const StatementInput &in) : g(g), in(in), obol(*in.rsObol), vsp(*in.rsVsp)
    {
        const db::Fields f = vsp.Fields();
        vOpis = f.indexOf(QStringLiteral("Opis"));
        vIzbran = f.indexOf(QStringLiteral("izbran"));
        vPo = f.indexOf(QStringLiteral("PO"));
        vTip = f.indexOf(QStringLiteral("TIP"));
    }

    FillEnd run();

private:
    using Sums = std::vector<vb::Currency>;
    // The side of a kind or a record: "P" revenue, "S" expense, anything else neither.
    enum class Side : char { None, P, S };
    static Side sideOf(const QString &s)
    {
        if (s.size() != 1)
            return Side::None;
        return s.front() == u'P' ? Side::P : s.front() == u'S' ? Side::S : Side::None;
    }
    // The sign with which a kind enters the added value: izbran "+" or "-".
    static int signOf(const QString &izbran)
    {
        return izbran == QLatin1String("+") ? 1 : izbran == QLatin1String("-") ? -1 : 0;
    }

    // Sets desc, inter, sideNext and stageCode from the kind's record of the lookup.
    void lookUp(const QString &kind)
    {
        // Seeking the kind the lookup already stands on gives the same record again, and the
        // description and stage of the last lookup already hold its values: only the side,
        // which the walk sets from the records in between, is set again.
        if (cached && sameText(kind, cachedKind)) {
            if (cachedFound)
                sideNext = cachedSide;
            return;
        }
        seekKind(kind);
    }
    void seekKind(const QString &kind);
    // A field of the lookup's current record as NzString gives it; one the lookup lacks is read
    // by name (and fails as such).
    QString vspText(int index, const char *name)
    {
        return index >= 0 ? core::NzString(vsp.fieldValueRef(index)) : field(vsp, name);
    }
    void readRecord();
    bool foundHeading(const QString &code);
    void writeTotal(int row);
    void separator(int row) { g.setRowHeight(row, 10); }
    // Places a line: returns its row and leaves the current row on the separator below it.
    int opening();
    int following(int previousLine);
    int attached();
    void writeLine(int row, const QString &caption, const Sums &cells, long colour, bool onlyNonZero = false,
                   bool totalOnlyPositive = false);
    void writeResult(int row, const QString &caption);
    void revenueBlock();
    int expenseLines(bool total = true);
    void groupLine(const QString &group);
    void stagedResults();
    QString totalText(vb::Currency c) const { return QLatin1Char(' ') + formatAmount(c); }
    // The text of an amount of a result line in column j (n: the total column). A line that
    // repeats the amount of the line written before it in a column, as the line without internal
    // revenues (expenses) does where there are none, takes that line's text.
    const QString &lineText(int j, vb::Currency c)
    {
        QString &t = lineTexts[size_t(j)];
        if (t.isNull() || lineAmounts[size_t(j)] != c) {
            t = formatAmount(c);
            lineAmounts[size_t(j)] = c;
        }
        return t;
    }

    grid::FlexGrid &g;
    const StatementInput &in;
    db::Recordset &obol;
    db::Recordset &vsp;
    int n = 0;
    int r = 1;
    QString desc;
    bool inter = false; // desc starts with "INTER"
    vb::Currency rowSum;
    // The last lookup of a kind, while the lookup recordset still stands on it.
    bool cached = false, cachedFound = false;
    QString cachedKind, cachedOpis, cachedStage;
    Side cachedSide = Side::None;
    int cachedSign = 0;
    QHash<QString, int> position; // cost-centre code -> its position in the list (from 1)
    // The list's codes column by column with the position each maps to. A kind's records mostly
    // come in the list's order, so the column after the last one found is tried first.
    std::vector<QString> codes;
    std::vector<int> codePositions;
    size_t nextColumn = 0;
    // The position of a cost-centre code; 0 when the list does not hold it.
    int positionOf(const QString &code)
    {
        if (nextColumn < codes.size() && sameText(codes[nextColumn], code))
            return codePositions[nextColumn++];
        const auto found = position.constFind(code);
        if (found == position.constEnd())
            return 0;
        nextColumn = size_t(*found);
        return *found;
    }
    // Fields of the lookup, found once; -1 for one it lacks.
    int vOpis = -1, vIzbran = -1, vPo = -1, vTip = -1;
    // Columns of the statement, found once.
    int iSkonto = 0, iNalog = 0, iSpo = 0, iZnesek = 0, iRsp = -1;
    // The kind ("EOF" past the end) and side of the statement's current record, read once.
    bool recEnd = false; // the statement is past its last record
    QString recKind;
    Side recSide = Side::None;
    Side sideFinished = Side::None;
    Sums group, prihodki, prihodkiBrez, odhodki, odhodkiBrez, dodana;
    // The amounts and texts last written into each column by a result line.
    Sums lineAmounts;
    std::vector<QString> lineTexts;
    QString stage = QStringLiteral("1");
    QString stageCode = QStringLiteral("0");
    bool stageMoved = true; // stageCode set since the staged results were last looked at
    // The side of the kind the walk comes to (sideFinished, of the kind it leaves, is kept apart
    // from it: tested together as one word right after either was written, they would stall).
    Side sideNext = Side::None;
};

void Fill::seekKind(const QString &kind)
{
    cachedKind = kind;
    cached = true;
    cachedFound = core::SeekEqual(vsp, core::SeekKey(kind));
    if (cachedFound) {
        cachedOpis = vspText(vOpis, "Opis");
        cachedSign = signOf(vspText(vIzbran, "izbran"));
        cachedSide = vspText(vPo, "PO") == QLatin1String("P") ? Side::P : Side::S;
        const vb::Variant tip = vTip >= 0 ? vsp.fieldValueRef(vTip) : vsp.Fields(QStringLiteral("TIP")).Value();
        const QString tipText = tip.isNull() ? QString() : tip.toString();
        cachedStage = !tipText.isEmpty() && vb::IsNumeric(tip) ? tipText : QString();
    }
    if (cachedFound) {
        desc = cachedOpis;
        sideNext = cachedSide;
        if (!cachedStage.isEmpty()) {
            stageCode = cachedStage;
            stageMoved = true;
        }
    } else {
        desc = QStringLiteral("?");
    }
    inter = desc.startsWith(QLatin1String("INTER"), Qt::CaseSensitive);
}

void Fill::readRecord()
{
    recEnd = obol.EOF();
    if (recEnd) {
        recKind = kEOF;
        recSide = Side::None;
    } else {
        QString converted;
        const vb::Variant &kind = obol.fieldValueRef(iSkonto);
        // Most records continue the kind before them: the text is kept then, not copied again.
        const QString &text = textOf(kind, converted);
        if (!sameText(text, recKind))
            recKind = text;
        const vb::Variant &spo = obol.fieldValueRef(iSpo);
        recSide = sideOf(textOf(spo, converted));
    }
}

bool Fill::foundHeading(const QString &code)
{
    cached = false;
    return core::SeekEqual(vsp, core::SeekKey(code)) && vspText(vTip, "TIP") == QLatin1String("V");
}

void Fill::writeTotal(int row)
{
    g.setTextMatrix(row, n + 2, totalText(rowSum));
    rowSum = vb::Currency{};
}

int Fill::opening()
{
    const int line = r + 2;
    g.setRows(line + 3);
    separator(r + 1);
    separator(line + 1);
    r = line + 1;
    return line;
}

int Fill::following(int previousLine)
{
    const int line = previousLine + 2;
    if (g.Rows() < line + 3)
        g.setRows(line + 3);
    separator(line + 1);
    r = line + 1;
    return line;
}

int Fill::attached()
{
    const int line = r + 1;
    g.setRows(line + 2);
    separator(line + 1);
    r = line + 1;
    return line;
}

void Fill::writeLine(int row, const QString &caption, const Sums &cells, long colour, bool onlyNonZero,
                     bool totalOnlyPositive)
{
    g.setTextMatrix(row, 0, QString());
    g.setCellPicture(row, 0, in.sigma);
    g.setTextMatrix(row, 1, caption);
    const QColor c = fromVbColor(colour);
    vb::Currency total;
    for (int j = 0; j < n; ++j) {
        total += cells[size_t(j)];
        if (onlyNonZero && cells[size_t(j)] == vb::Currency{})
            continue;
        g.setTextMatrix(row, j + 2, lineText(j, cells[size_t(j)]));
        g.setCellForeColor(row, j + 2, c);
    }
    if (totalOnlyPositive && !(total > vb::Currency{})) {
        // Not shown, but a figure all the same.
        if (in.figures)
            in.figures->keep(row, n + 2, total);
        return;
    }
    g.setTextMatrix(row, n + 2, QLatin1Char(' ') + lineText(n, total));
    g.setCellForeColor(row, n + 2, c);
}

void Fill::writeResult(int row, const QString &caption)
{
    g.setTextMatrix(row, 0, QString());
    g.setCellPicture(row, 0, in.sigma);
    g.setTextMatrix(row, 1, caption);
    vb::Currency total;
    for (int j = 0; j < n; ++j) {
        const vb::Currency v = prihodki[size_t(j)] - odhodki[size_t(j)];
        total += v;
        g.setTextMatrix(row, j + 2, lineText(j, v));
        g.setCellForeColor(row, j + 2, v > vb::Currency{} ? QColor(0, 0, 250) : QColor(250, 0, 0));
    }
    g.setTextMatrix(row, n + 2, QLatin1Char(' ') + lineText(n, total));
    g.setCellForeColor(row, n + 2, QColor(0, 0, 150));
}

void Fill::revenueBlock()
{
    writeTotal(r);
    const int first = opening();
    writeLine(first, QStringLiteral("PRIHODKI BREZ INTERNIH PRIHODKOV"), prihodkiBrez, vbRGB(0, 0, 150));
    const int second = following(first);
    writeLine(second, QStringLiteral("PRIHODKI SKUPAJ"), prihodki, vbRGB(0, 0, 150));
}

int Fill::expenseLines(bool total)
{
    if (total)
        writeTotal(r);
    const int first = opening();
    writeLine(first, QStringLiteral("ODHODKI BREZ INTERNIH ODHODKOV"), odhodkiBrez, vbRGB(0, 0, 150));
    const int second = following(first);
    writeLine(second, QStringLiteral("ODHODKI SKUPAJ"), odhodki, vbRGB(0, 0, 150));
    return second;
}

void Fill::groupLine(const QString &group)
{
    writeTotal(r);
    const QString caption = QLatin1Char(' ') + group + QLatin1Char(' ') + vspText(vOpis, "Opis");
    const int line = opening();
    writeLine(line, caption, this->group, vbRGB(0, 0, 100));
    g.setRedraw(true);
    g.setRedraw(false);
}

void Fill::stagedResults()
{
    stageMoved = false;
    if (stageCode == QLatin1String("2") && stage == QLatin1String("1")) {
        stage = QStringLiteral("2");
        const int second = expenseLines();
        writeResult(following(second), QStringLiteral("REZULTAT I"));
    }
    if (stage <= QLatin1String("2") && stageCode > QLatin1String("2")) {
        stage = stageCode;
        writeTotal(r);
        writeResult(attached(), QStringLiteral("POSLOVNI IZID IZ POSLOVANJA"));
    }
    if (stage <= QLatin1String("3") && stageCode > QLatin1String("3")) {
        stage = stageCode;
        writeTotal(r);
        writeResult(attached(), QStringLiteral("POSLOVNI IZID REDNEGA DELOVANJA"));
    }
}

FillEnd Fill::run()
{
    const bool komunala = in.komunala;
    g.setTextMatrix(0, 0, QStringLiteral("Vs"));
    g.setTextMatrix(0, 1, QStringLiteral("Opis"));
    r = 1;
    rowSum = vb::Currency{};

    std::shared_ptr<db::Recordset> list = in.nalogi ? in.nalogi->Clone() : nullptr;
    if (!list || list->RecordCount() == 0) {
        if (list)
            list->Close();
        return FillEnd::Filled;
    }
    list->MoveFirst();
    const int iCode = list->Fields(QStringLiteral("nalog")).Index();
    // A column for each code of the list and the total column after them.
    g.setCols(int(list->RecordCount()) + 3);
    position.reserve(list->RecordCount());
    codes.reserve(size_t(list->RecordCount()));
    codePositions.reserve(size_t(list->RecordCount()));
    int col = 2;
    while (!list->EOF()) {
        const QString code = core::NzString(list->fieldValue(iCode));
        g.setTextMatrix(0, col, code);
        // The column of a code is that of its first record in the list.
        auto known = position.constFind(code);
        if (known == position.constEnd())
            known = position.insert(code, col - 1);
        codes.push_back(code);
        codePositions.push_back(*known);
        g.setColWidth(col, 10 * in.unitTwips);
        ++col;
        list->MoveNext();
    }
    n = col - 2;
    g.setCols(col + 1);
    g.setTextMatrix(0, col, QStringLiteral("SKUPAJ"));
    g.setColWidth(col, 10 * in.unitTwips);
    for (Sums *s : {&group, &prihodki, &prihodkiBrez, &odhodki, &odhodkiBrez, &dodana})
        s->assign(size_t(n + 1), vb::Currency{});
    lineAmounts.assign(size_t(n + 1), vb::Currency{});
    lineTexts.assign(size_t(n + 1), QString());

    // The walk.
    iSkonto = obol.Fields().indexOf(QStringLiteral("skonto"));
    iNalog = obol.Fields().indexOf(QStringLiteral("nalog"));
    iSpo = obol.Fields().indexOf(QStringLiteral("SPO"));
    iZnesek = obol.Fields().indexOf(QStringLiteral("ZNESEK"));
    iRsp = groupsChapter(obol);
    if (iSkonto < 0 || iNalog < 0 || iSpo < 0 || iZnesek < 0)
        throw vb::Error(3265, QStringLiteral("ADODB.Recordset"),
                        QStringLiteral("Izjava nima stolpcev skonto, nalog, SPO in ZNESEK."));
    // The walk's order is set every time: a sort left on the recordset by another fill (the
    // comparison grid sorts by kind) would move kinds and change the result lines.
    obol.setSort(komunala || !in.samoAktivneVS ? QStringLiteral("SKONTO") : QString());
    obol.MoveFirst();
    readRecord();
    QString nextKind = recKind;
    if (!in.samoAktivneVS)
        nextKind = nextVS(vsp, QString(), nextKind);
    QString current = nextKind;
    g.setTextMatrix(1, 0, current);
    lookUp(current);
    g.setTextMatrix(1, 1, desc);

    bool more = !sameText(nextKind, kEOF);
    while (more) {
        if (in.yieldStop && in.yieldStop())
            return FillEnd::Stopped;

        if (!sameText(nextKind, current)) {
            writeTotal(r);
            g.setRedraw(true);
            g.setRedraw(false);
            ++r;
            if (g.Rows() < r + 1)
                g.setRows(r + 1);
            g.setTextMatrix(r, 0, nextKind);
            lookUp(nextKind);
            g.setTextMatrix(r, 1, desc);
        }

        // One amount into the column of its cost centre.
        if (!recEnd && sameText(recKind, nextKind)) {
            QString converted;
            const vb::Variant &nalog = obol.fieldValueRef(iNalog);
            const long p = positionOf(textOf(nalog, converted));
            if (p > 0) {
                const size_t e = size_t(p - 1);
                const vb::Currency z = shownStatementAmount(obol, iZnesek, iRsp);
                g.setTextMatrix(r, int(p) + 1, formatAmount(z));
                rowSum += z;
                group[e] += z;
                if (recSide == Side::P) {
                    prihodki[e] += z;
                    if (!inter)
                        prihodkiBrez[e] += z;
                } else {
                    odhodki[e] += z;
                    if (!inter)
                        odhodkiBrez[e] += z;
                }
                // A kind found stands on its record of the lookup.
                if ((cached && cachedFound) || !vsp.EOF()) {
                    const int sign = cached ? cachedSign : signOf(vspText(vIzbran, "izbran"));
                    if (sign > 0)
                        dodana[e] += z;
                    else if (sign < 0)
                        dodana[e] -= z;
                }
            }
        }

        // Advance.
        if (in.samoAktivneVS) {
            sideFinished = recSide;
            // Within a kind the three hold one text: it is neither copied nor released.
            if (!sameText(current, nextKind))
                current = nextKind;
            obol.MoveNext();
            readRecord();
            if (recEnd) {
                nextKind = kEOF;
            } else {
                if (!sameText(nextKind, recKind))
                    nextKind = recKind;
                sideNext = recSide;
            }
        } else {
            sideFinished = sideNext;
            current = std::move(nextKind);
            if (!recEnd && sameText(recKind, current)) {
                obol.MoveNext();
                readRecord();
            }
            cached = false;
            nextKind = nextVS(vsp, current, recKind);
        }

        more = !sameText(nextKind, kEOF);
        if (more) {
            // Within a kind the group stays.
            if (!sameText(nextKind, current) && QStringView(nextKind).left(2) != QStringView(current).left(2)) {
                if (foundHeading(current.left(2)))
                    groupLine(current.left(2));
                for (auto &v : group)
                    v = vb::Currency{};
            }
            lookUp(nextKind);
        }

        if (more) {
            if (sideNext == Side::S && sideFinished == Side::P && stage == QLatin1String("1"))
                revenueBlock();
        } else {
            if (rowSum != vb::Currency{})
                writeTotal(r);
            if (stage == QLatin1String("1")) {
                const int second = expenseLines(false);
                const int profit = following(second);
                writeResult(profit, QStringLiteral("DOBIČEK"));
                if (!komunala) {
                    const int added = following(profit);
                    writeLine(added, QStringLiteral("DODANA VREDNOST"), dodana, vbRGB(0, 0, 150), true, true);
                }
            } else {
                writeResult(attached(), QStringLiteral("CELOTNI POSLOVNI IZID"));
            }
        }

        // The staged results depend on stage and stageCode alone; looking at them again before
        // the next stage code changes nothing.
        if (stageMoved)
            stagedResults();
    }

    if (in.nalogi && in.nalogi->RecordCount() > 0)
        in.nalogi->MoveFirst();
    obol.MoveFirst();
    fitTotalColumn(g, n + 2, 10 * in.unitTwips, in.unitTwips);
    g.setRow(1);
    g.setCol(2);
    list->Close();
    return FillEnd::Filled;
}

} // namespace

void fitTotalColumn(grid::FlexGrid &g, int col, int minTwips, int marginTwips)
{
    if (col < 0 || col >= g.Cols())
        return;
    // Amounts are laid out glyph by glyph: a text's width is the sum of its characters' advances,
    // found once for each character and font. Shaping every row's text (about as long as
    // formatting it) is kept for the widest, so that a font that kerns its figures is still fitted.
    struct Measure {
        QFont font;
        QFontMetricsF metrics{font};
        QHash<QChar, qreal> advances;
        qreal of(const QString &t)
        {
            qreal w = 0;
            for (const QChar ch : t) {
                auto it = advances.constFind(ch);
                if (it == advances.constEnd())
                    it = advances.insert(ch, metrics.horizontalAdvance(ch));
                w += *it;
            }
            return w;
        }
    };
    QFont boldFont = g.font();
    boldFont.setBold(true);
    Measure plain{g.font()}, bold{boldFont};
    qreal widestSum = 0;
    const Measure *widestBy = nullptr;
    QString widestText;
    for (int r = 0; r < g.Rows(); ++r) {
        const QString t = g.TextMatrix(r, col);
        if (t.isEmpty())
            continue;
        Measure &m = g.cellFontBold(r, col) ? bold : plain;
        const qreal w = m.of(t);
        if (w > widestSum) {
            widestSum = w;
            widestBy = &m;
            widestText = t;
        }
    }
    int widest = int(std::ceil(widestSum));
    if (widestBy)
        widest = std::max(widest, QFontMetrics(widestBy->font).horizontalAdvance(widestText));
    g.setColWidth(col, std::max(minTwips, widest * grid::kTwipsPerPixel + marginTwips));
}

void fitFigureColumns(grid::FlexGrid &g, int marginTwips)
{
    for (int c = 2; c < g.Cols(); ++c)
        fitTotalColumn(g, c, g.ColWidth(c), marginTwips);
}

QString formatAmount(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("###,###,##0.00")); }

vb::Currency shownAmount(vb::Currency c)
{
    const int64_t rest = c.raw % 100; // ten-thousandths below the cent, with the amount's sign
    const vb::Currency cents = vb::Currency::fromRaw(c.raw - rest);
    if (rest >= 50)
        return cents + vb::Currency::fromRaw(100);
    if (rest <= -50)
        return cents - vb::Currency::fromRaw(100);
    return cents;
}

namespace {

vb::Currency currencyOf(const vb::Variant &v)
{
    return v.type() == vb::VarType::Currency ? v.currencyValue() : v.isNull() ? vb::Currency{} : vb::CCur(v);
}

} // namespace

int groupsChapter(db::Recordset &rs)
{
    return rs.Fields().indexOf(QStringLiteral("strm")) >= 0 ? rs.Fields().indexOf(QStringLiteral("rsp")) : -1;
}

vb::Currency shownStatementAmount(db::Recordset &rs, int iZnesek)
{
    return shownStatementAmount(rs, iZnesek, groupsChapter(rs));
}

vb::Currency shownStatementAmount(db::Recordset &rs, int iZnesek, int iRsp)
{
    std::shared_ptr<db::Recordset> rows;
    if (iRsp >= 0) {
        const vb::Variant chapter = rs.fieldValue(iRsp);
        if (chapter.isObject())
            rows = std::dynamic_pointer_cast<db::Recordset>(chapter.objectValue());
    }
    const int iStrm = rows ? rows->fieldIndex(QStringLiteral("strm")) : -1;
    const int iRowZnesek = rows ? rows->fieldIndex(QStringLiteral("ZNESEK")) : -1;
    if (iStrm < 0 || iRowZnesek < 0)
        return shownAmount(currencyOf(rs.fieldValueRef(iZnesek)));
    // The centres in the order met; codes compared as the database compares them (without case).
    QHash<QString, size_t> index;
    std::vector<vb::Currency> centres;
    if (rows->RecordCount() > 0)
        rows->MoveFirst();
    for (; !rows->EOF(); rows->MoveNext()) {
        const QString code = core::NzString(rows->fieldValue(iStrm)).toUpper();
        auto at = index.constFind(code);
        if (at == index.constEnd()) {
            at = index.insert(code, centres.size());
            centres.emplace_back();
        }
        centres[*at] += currencyOf(rows->fieldValue(iRowZnesek));
    }
    vb::Currency sum;
    for (const vb::Currency &c : centres)
        sum += shownAmount(c);
    return sum;
}

FillEnd polniTab(grid::FlexGrid &g, const StatementInput &in)
{
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    g.setRedraw(false);
    g.setCols(3);
    g.setRows(2);
    g.setFixedCols(in.stalenOpis ? 2 : 1);
    g.setFixedRows(1);
    g.setColWidth(0, 4 * in.unitTwips);
    g.setColWidth(1, 24 * in.unitTwips);
    for (int r = 0; r < 2; ++r)
        g.setRowHeight(r, -1);
    if (!hasRecords(in.rsObol) || !in.rsVsp || in.rsVsp->State() != db::adStateOpen) {
        g.setRedraw(true);
        return FillEnd::Empty;
    }
    Fill fill(g, in);
    const FillEnd end = fill.run();
    g.setRedraw(true);
    return end;
}

QString tabT(grid::FlexGrid &g, int R, int c, const std::optional<QString> &t, std::optional<bool> fb,
             std::optional<long> fc)
{
    g.setRow(R);
    g.setCol(c);
    if (fb && *fb)
        g.setCellFontBold(true);
    if (fc)
        g.setCellForeColor(fromVbColor(*fc));
    if (t)
        g.setText(*t);
    return g.Text();
}

QString tabTxt(grid::FlexGrid &g, int R, int c, const std::optional<QString> &t)
{
    if (t)
        g.setTextMatrix(R, c, *t);
    return g.TextMatrix(R, c);
}

QString nextVS(db::Recordset &rsVsp, const QString &oldvs, const QString &tvs)
{
    try {
        rsVsp.MoveFirst();
        if (oldvs > QLatin1String(" "))
            rsVsp.Find(QStringLiteral("vsp > '") + quoted(oldvs) + QStringLiteral("' "));
        while (!rsVsp.EOF() && field(rsVsp, "TIP") == QLatin1String("V"))
            rsVsp.MoveNext();
        if (rsVsp.EOF())
            return tvs;
        const QString v = field(rsVsp, "vsp");
        return v < tvs ? v : tvs;
    } catch (const vb::Error &) {
        return tvs;
    }
}

double Indfun(double a, double b)
{
    if (a < 0 && b < 0)
        return 100.0 * b / a;
    if (a < 0 && 0 < b) {
        const double na = b, nb = b - a + 1;
        a = na;
        b = nb;
    }
    if (b < 0 && 0 < a) {
        const double na = a - b + 1, nb = a;
        a = na;
        b = nb;
    }
    return b == 0 ? 0.0 : 100.0 * a / b;
}

QPixmap sigmaPicture()
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f;
    f.setPointSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QString(QChar(0x2211)));
    return pm;
}

} // namespace obol
