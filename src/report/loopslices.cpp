#include "report/loopslices.h"

#include "report/definition.h"
#include "report/expression.h"
#include "report/handover.h"
#include "report/sqlsource.h"
#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/error.h"

#include <QRegularExpression>

#include <algorithm>

namespace report {

namespace {

// The field of recordset 0 a parameter of section PARSET takes ("RS0.idepa" -> "idepa"), or "".
QString loopField(const EngineState &st, int k)
{
    static const QRegularExpression rs0(QStringLiteral("^RS0\\.([A-Za-z_][A-Za-z0-9_]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rs0.match(defValue(st, QStringLiteral("PARSET"), QStringLiteral("PAR(%1)").arg(k)).trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

// The comparisons "<table>.<column>=#P<k>#" of a query text.
QRegularExpression comparisonsWith(int k)
{
    return QRegularExpression(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*#P%1#").arg(k));
}

// The filter that keeps the rows of a document: the column equal to the parameter's value, a text
// in quotes (its quotes doubled) or a number; "" for any other value.
QString filterFor(const QString &column, const vb::Variant &param)
{
    const vb::Variant &v = paramValue(param);
    switch (v.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Double:
    case vb::VarType::Currency:
        return QStringLiteral("[%1] = %2").arg(column, sqlValueText(v));
    case vb::VarType::String: {
        const QString text = v.toString();
        if (!isDataParam(param) && text.startsWith(QLatin1Char('&'))) // a piece of SQL, not a value
            return {};
        return QStringLiteral("[%1] = %2").arg(column, db::sqlQuoted(text));
    }
    default:
        return {};
    }
}

// The text of [begin, end) of `sql` at its own depth of parentheses: what stands within nested
// parentheses (and they themselves) blanked out, every character at its place.
QString levelText(const QString &sql, qsizetype begin, qsizetype end)
{
    QString out;
    out.reserve(end - begin);
    int depth = 0;
    for (qsizetype k = begin; k < end; ++k) {
        const QChar c = sql[k];
        if (c == QLatin1Char('('))
            ++depth;
        out += depth == 0 ? c : QLatin1Char(' ');
        if (c == QLatin1Char(')'))
            --depth;
    }
    return out;
}

// Whether the comparison at [from, to) of `sql` is one of the conditions that all hold ("WHERE"
// or "AND" before it, no "OR" or "NOT" beside it at its depth of parentheses, in a WHERE or HAVING
// clause): only then does leaving it true and keeping the rows of the value give the same rows.
bool isConjunct(const QString &sql, qsizetype from, qsizetype to)
{
    // The stretch of its own depth of parentheses (a data-shaping command's queries stand in
    // braces: each is a query of its own).
    qsizetype begin = from, end = to;
    bool nested = false;
    for (int depth = 0; begin > 0; --begin) {
        const QChar c = sql[begin - 1];
        if (c == QLatin1Char(')'))
            ++depth;
        else if (c == QLatin1Char('(') && depth-- == 0) {
            nested = true;
            break;
        } else if (c == QLatin1Char('{') && depth == 0)
            break;
    }
    for (int depth = 0; end < sql.size(); ++end) {
        const QChar c = sql[end];
        if (c == QLatin1Char('('))
            ++depth;
        else if ((c == QLatin1Char(')') && depth-- == 0) || (c == QLatin1Char('}') && depth == 0))
            break;
    }
    // Its words outside nested parentheses: the clause it stands in, and no OR or NOT in that clause.
    auto flat = [&](qsizetype a, qsizetype b) { return levelText(sql, a, b).toUpper(); };
    static const QRegularExpression word(QStringLiteral("[A-Z_]+"));
    QStringList before, after;
    for (auto it = word.globalMatch(flat(begin, from)); it.hasNext();)
        before << it.next().captured(0);
    for (auto it = word.globalMatch(flat(to, end)); it.hasNext();)
        after << it.next().captured(0);
    if (before.isEmpty() || (before.last() != QLatin1String("WHERE") && before.last() != QLatin1String("AND")))
        return false;
    // A level that sums its rows, or a query within the query, gives the rows of one value only
    // when it groups by the compared column; a level that takes its first rows, never.
    const QStringList words = before + after;
    if (words.contains(QLatin1String("TOP")))
        return false;
    static const QRegularExpression aggregate(QStringLiteral("\\b(SUM|COUNT|MIN|MAX|AVG|FIRST|LAST|STDEV|VAR)\\b"));
    const QString level = flat(begin, end);
    if (nested || level.contains(aggregate)) {
        static const QRegularExpression groupBy(QStringLiteral("\\bGROUP\\s+BY\\b"));
        const QRegularExpressionMatch g = groupBy.match(level);
        if (!g.hasMatch())
            return false;
        QString groups = level.mid(g.capturedEnd());
        static const QRegularExpression groupEnd(QStringLiteral("\\b(HAVING|ORDER|UNION)\\b"));
        if (const qsizetype e = groups.indexOf(groupEnd); e > 0)
            groups = groups.left(e);
        const QString compared = sql.mid(from, to - from).section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QStringList listed;
        for (const QString &item : groups.split(QLatin1Char(',')))
            listed << QString(item).remove(blanks);
        if (!listed.contains(QString(compared).remove(blanks)))
            return false;
    }
    QString clause;
    for (const QString &w : before)
        if (w == QLatin1String("WHERE") || w == QLatin1String("HAVING") || w == QLatin1String("ON")
            || w == QLatin1String("SELECT") || w == QLatin1String("FROM"))
            clause = w;
    if (clause != QLatin1String("WHERE") && clause != QLatin1String("HAVING"))
        return false;
    // From the clause's keyword on, and after the comparison up to the next clause.
    const qsizetype start = before.lastIndexOf(clause);
    for (qsizetype k = start; k < before.size(); ++k)
        if (before[k] == QLatin1String("OR") || before[k] == QLatin1String("NOT"))
            return false;
    for (const QString &w : after) {
        if (w == QLatin1String("GROUP") || w == QLatin1String("ORDER") || w == QLatin1String("HAVING")
            || w == QLatin1String("UNION"))
            break;
        if (w == QLatin1String("OR") || w == QLatin1String("NOT"))
            return false;
    }
    return true;
}

// The stretch [begin, end) of the query that gives the rows of the recordset: the whole text,
// or for a data-shaping command the query in its first braces (the parent of APPEND, the rows
// that COMPUTE groups). For COMPUTE `byColumns` gets the names after BY, the parent's only
// columns besides its sums. False when the text has no such stretch.
bool resultQuery(const QString &sql, qsizetype &begin, qsizetype &end, QStringList &byColumns)
{
    begin = 0;
    end = sql.size();
    byColumns.clear();
    static const QRegularExpression shape(QStringLiteral("^\\s*SHAPE\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!shape.match(sql).hasMatch())
        return true;
    const qsizetype open = sql.indexOf(QLatin1Char('{'));
    const qsizetype close = open < 0 ? -1 : sql.indexOf(QLatin1Char('}'), open);
    if (close < 0)
        return false;
    begin = open + 1;
    end = close;
    const QString rest = sql.mid(close + 1);
    static const QRegularExpression compute(QStringLiteral("\\bCOMPUTE\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!compute.match(rest).hasMatch())
        return true;
    static const QRegularExpression by(QStringLiteral("\\bBY\\b([^{}()]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = by.match(rest);
    if (!m.hasMatch())
        return false;
    for (const QString &c : m.captured(1).split(QLatin1Char(',')))
        byColumns << c.trimmed();
    return true;
}

// The items of the select list of the query at [begin, end), at its own depth of parentheses;
// empty when it is not one plain SELECT (a UNION, no FROM).
QStringList selectItems(const QString &sql, qsizetype begin, qsizetype end)
{
    const QString flat = levelText(sql, begin, end);
    static const QRegularExpression union_(QStringLiteral("\\bUNION\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+(DISTINCT\\s+)?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch sm = select.match(flat);
    if (!sm.hasMatch() || flat.contains(union_))
        return {};
    const qsizetype listStart = sm.capturedEnd();
    const qsizetype listEnd = flat.indexOf(from, listStart);
    if (listEnd < 0)
        return {};
    QStringList items;
    qsizetype itemStart = listStart;
    for (qsizetype k = listStart; k <= listEnd; ++k) {
        if (k == listEnd || flat[k] == QLatin1Char(',')) {
            items << sql.mid(begin + itemStart, k - itemStart).trimmed();
            itemStart = k + 1;
        }
    }
    return items;
}

// A column reference as compared: no blanks or brackets, upper case.
QString referenceKey(QString text)
{
    static const QRegularExpression noise(QStringLiteral("[\\s\\[\\]]"));
    return text.remove(noise).toUpper();
}

// The names the one table of the FROM clause of the query at [begin, end) goes by (its name
// and its alias); empty when the clause joins more than one table.
QStringList soleTable(const QString &sql, qsizetype begin, qsizetype end)
{
    const QString flat = levelText(sql, begin, end);
    static const QRegularExpression from(
        QStringLiteral("\\bFROM\\s+(.*?)\\s*(\\bWHERE\\b|\\bGROUP\\b|\\bHAVING\\b|\\bORDER\\b|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression one(
        QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_.]*)\\]?(?:\\s+(?:AS\\s+)?\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch f = from.match(flat);
    if (!f.hasMatch())
        return {};
    const QRegularExpressionMatch t = one.match(f.captured(1).trimmed());
    if (!t.hasMatch() || t.captured(2).compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0)
        return {};
    QStringList names{t.captured(1).section(QLatin1Char('.'), -1)};
    if (!t.captured(2).isEmpty())
        names << t.captured(2);
    return names;
}

// Whether the column `name` of the query's rows is the compared column itself (`compared`,
// "table.column" as the comparison writes it): an item of the select list of the query that
// gives the rows, where the comparison stands, that is that reference and nothing else (not an
// expression of it, not another table's column of that name); for COMPUTE also one of the
// columns it groups by. Every comparison must lie within that query, one of them at its own
// level. Only then does a filter on the column keep the rows the comparison keeps.
bool resultColumnIsCompared(const QString &sql, const QString &name, const QString &compared,
                            const QList<qsizetype> &comparisons)
{
    qsizetype begin = 0, end = 0;
    QStringList byColumns;
    if (!resultQuery(sql, begin, end, byColumns))
        return false;
    if (!byColumns.isEmpty() && !byColumns.contains(name, Qt::CaseInsensitive))
        return false;
    const QString level = levelText(sql, begin, end);
    bool atLevel = false;
    for (const qsizetype at : comparisons) {
        if (at < begin || at >= end)
            return false;
        atLevel = atLevel || level.at(at - begin) != QLatin1Char(' '); // not within nested parentheses
    }
    if (!atLevel)
        return false;
    static const QRegularExpression alias(QStringLiteral("^(.*\\S)\\s+AS\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    int found = 0;
    bool same = false;
    for (const QString &item : selectItems(sql, begin, end)) {
        const QRegularExpressionMatch m = alias.match(item);
        const QString expression = m.hasMatch() ? m.captured(1) : item;
        const QString itemName = m.hasMatch() ? m.captured(2) : referenceKey(item).section(QLatin1Char('.'), -1);
        if (itemName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        ++found;
        same = referenceKey(expression) == referenceKey(compared);
        // The column without its table, in a query of that one table.
        if (!same && referenceKey(expression) == referenceKey(compared).section(QLatin1Char('.'), -1))
            same = soleTable(sql, begin, end).contains(compared.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive);
    }
    return found == 1 && same;
}

// Whether the connection a keyword names compares texts as the recordset's filter does: an
// SQLite database (its text columns compare by the program's collation, case aside, every
// character counted), not SQL Server.
bool comparesAsFilter(const QString &cn)
{
    const ConnectionChoice choice = connectionForKeyword(cn);
    if (choice.kind != ConnectionChoice::Kind::Shared)
        return false;
    auto &c = core::connections();
    const std::shared_ptr<db::Connection> &conn = c.*choice.connection;
    return conn && conn->isOpen() && !(choice.serverFlag && c.*choice.serverFlag) && conn->sqliteHandle();
}

} // namespace

bool LoopSlices::decide(EngineState &st, int i, const QString &rawSql, Slot &s) const
{
    // The parameters in the query: exactly one of them a field of recordset 0.
    static const QRegularExpression placeholder(QStringLiteral("#P(\\d+)#"));
    int param = -1;
    for (auto it = placeholder.globalMatch(rawSql); it.hasNext();) {
        const int k = it.next().captured(1).toInt();
        if (k == param || loopField(st, k).isEmpty())
            continue;
        if (param >= 0)
            return false;
        param = k;
    }
    if (param < 0)
        return false;
    // The parameter sections neither set the slot's filter nor change the parameter after the
    // document's recordsets are open.
    for (const QString &se : {QStringLiteral("PARSET"), QStringLiteral("PARSETF")})
        if (!defValue(st, se, QStringLiteral("FILTER(%1)").arg(i)).isEmpty())
            return false;
    if (!defValue(st, QStringLiteral("PARSETF"), QStringLiteral("PAR(%1)").arg(param)).isEmpty())
        return false;
    // Every occurrence of the parameter compares the same column with it.
    const QString ph = QStringLiteral("#P%1#").arg(param);
    QString column;
    QString reference; // the first comparison's "table.column"
    QList<qsizetype> at;
    for (auto it = comparisonsWith(param).globalMatch(rawSql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString c = m.captured(2);
        if (!column.isEmpty() && column.compare(c, Qt::CaseInsensitive) != 0)
            return false;
        if (!isConjunct(rawSql, m.capturedStart(), m.capturedEnd()))
            return false;
        column = c;
        if (reference.isEmpty())
            reference = m.captured(1) + QLatin1Char('.') + c;
        at << m.capturedStart();
    }
    if (at.isEmpty() || at.size() != rawSql.count(ph))
        return false;
    // The rows are kept by the result's column of that name: it must be the compared column.
    if (!resultColumnIsCompared(rawSql, column, reference, at))
        return false;
    // The other parameters put in as SQL pieces join their conditions with AND only.
    static const QRegularExpression orWord(QStringLiteral("\\b(OR|NOT)\\b"), QRegularExpression::CaseInsensitiveOption);
    const std::vector<vb::Variant> &params = handover().reportParams;
    for (size_t k = 1; k < params.size(); ++k) {
        if (!rawSql.contains(QStringLiteral("#P%1#").arg(k)) || params[k].type() != vb::VarType::String)
            continue;
        const QString text = params[k].toString();
        if (text.startsWith(QLatin1Char('&')) && text.contains(orWord))
            return false;
    }
    s.reference = reference;
    s.param = param;
    s.column = column;
    return true;
}

bool LoopSlices::decided(EngineState &st, int i, const QString &rawSql, Slot &s) const
{
    if (!s.decided) {
        s.decided = true;
        s.sliced = decide(st, i, rawSql, s);
    }
    return s.sliced;
}

QString LoopSlices::allDocumentsSql(Slot &s, const QString &rawSql) const
{
    if (s.rawSql != rawSql) {
        s.rawSql = rawSql;
        // Each "t.c = #P<k>#" becomes "t.c = t.c", written as it stood.
        s.comparedTrue = rawSql;
        const QString placeholder = QStringLiteral("#P%1#").arg(s.param);
        QList<QRegularExpressionMatch> found;
        for (auto it = comparisonsWith(s.param).globalMatch(rawSql); it.hasNext();)
            found << it.next();
        for (auto m = found.crbegin(); m != found.crend(); ++m)
            s.comparedTrue.replace(m->capturedEnd() - placeholder.size(), placeholder.size(),
                                   m->captured(1) + QLatin1Char('.') + m->captured(2));
        s.lastAll.clear();
    }
    // The text depends on the other parameters only: while none of them changed from one
    // document to the next, it is the text made before.
    const std::vector<vb::Variant> &params = handover().reportParams;
    bool same = !s.lastAll.isNull() && s.lastParams.size() == params.size();
    for (size_t k = 1; same && k < params.size(); ++k)
        same = int(k) == s.param
               || (isDataParam(params[k]) == isDataParam(s.lastParams[k])
                   && paramValue(params[k]).sameAs(paramValue(s.lastParams[k])));
    if (same)
        return s.lastAll;
    QString all = s.comparedTrue;
    PARAMETRIVSQL(all);
    // A parameter whose text brings in placeholders of its own is put in anew every time.
    s.lastAll = all;
    s.lastParams = params;
    return all;
}

void LoopSlices::prefetch(EngineState &st, int i, const QString &rawSql, const QString &cn)
{
    Slot &s = slots_[i];
    s.early.reset();
    s.fromDriver = false;
    if (!decided(st, i, rawSql, s))
        return;
    if (!driverSql_.isEmpty() && cn == driverCn_) {
        try {
            s.fromDriver = allDocumentsSql(s, rawSql) == driverSql_;
        } catch (const vb::Error &) {
        }
        if (s.fromDriver)
            return; // read once, as recordset 0
    }
    if (!readBeside_)
        return;
    const ConnectionChoice choice = connectionForKeyword(cn);
    if (choice.kind != ConnectionChoice::Kind::Shared)
        return;
    auto &c = core::connections();
    const std::shared_ptr<db::Connection> &conn = c.*choice.connection;
    if (!conn || !conn->isOpen() || (choice.serverFlag && c.*choice.serverFlag))
        return;
    try {
        s.earlySql = allDocumentsSql(s, rawSql);
    } catch (const vb::Error &) {
        return; // parameters not yet to be put in: the first document reads the query
    }
    s.earlyResult = std::make_shared<std::shared_ptr<db::Recordset>>();
    s.early = db::BackgroundRead::start(*conn, [sql = s.earlySql, result = s.earlyResult](const std::shared_ptr<db::Connection> &c) {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(sql, c, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        *result = std::move(rs);
    });
}

bool LoopSlices::open(EngineState &st, int i, const QString &rawSql, const QString &cn)
{
    Slot &s = slots_[i];
    // A reading started for the first document serves it or no one.
    const std::unique_ptr<db::BackgroundRead> early = std::move(s.early);
    if (!decided(st, i, rawSql, s))
        return false;
    const std::vector<vb::Variant> &params = handover().reportParams;
    if (size_t(s.param) >= params.size())
        return false;
    const QString filter = filterFor(s.column, params[size_t(s.param)]);
    if (filter.isEmpty())
        return false;

    if (!comparesAsFilter(cn)) {
        s.sliced = false;
        return false;
    }
    const QString all = allDocumentsSql(s, rawSql);
    auto &slot = st.recordsets[size_t(i)];
    const bool held = s.recordset && slot == s.recordset && slot->State() == db::adStateOpen
                      && slot->Source() == s.source && s.allSql == all && s.connection == cn
                      && !s.served.contains(filter.toUpper());
    if (!held) {
        s.recordset.reset();
        // A document served before reads its rows afresh, their chapters unread.
        const bool again = s.served.contains(filter.toUpper());
        s.served.clear();
        std::shared_ptr<db::Recordset> read;
        if (early && s.earlySql == all && early->finish())
            read = std::move(*s.earlyResult);
        s.earlyResult.reset();
        const std::shared_ptr<db::Recordset> &driver = st.recordsets[0];
        if (!read && s.fromDriver && !again && all == driverSql_ && cn == driverCn_ && driver
            && driver->State() == db::adStateOpen)
            read = driver->Clone(db::adLockReadOnly);
        if (read) {
            slot = read;
        } else {
            slot = std::make_shared<db::Recordset>();
            slot->setCursorLocation(db::adUseClient);
            QString sql = all;
            QString keyword = cn;
            try {
                if (opener_)
                    opener_(st, sql, keyword, i);
                else
                    ODPRI_SQL(st, sql, keyword, i);
            } catch (const vb::Error &) {
                // The query for all documents is not one this database takes: per document, as written.
                s.sliced = false;
                return false;
            }
        }
        const int field = slot->fieldIndex(s.column);
        // Where the database tells the column a result comes from, it must be the compared one.
        if (field < 0
            || (!slot->fieldDef(field).baseColumn.isEmpty()
                && slot->fieldDef(field).baseColumn.compare(s.column, Qt::CaseInsensitive) != 0)) {
            s.sliced = false;
            slot.reset();
            return false;
        }
        s.recordset = slot;
        s.source = slot->Source();
        s.allSql = all;
        s.connection = cn;
    }
    try {
        slot->setFilter(filter);
        s.served.insert(filter.toUpper()); // values that differ in case aside take the same rows
    } catch (const vb::Error &) {
        s.sliced = false;
        s.recordset.reset();
        return false;
    }
    return true;
}

} // namespace report
