// Jet SQL rewritten for SQL Server by plain text substitutions on the upper-cased text.
// Patterns are found as substrings and parentheses are counted outside the text literals,
// which the steps never change (they come out upper-cased, between single quotes).
// Every loop moves on past an occurrence it leaves alone, so any text ends the rewrite.
#include "core/sqlserver.h"

#include "core/globals.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

#include <QList>

#include <optional>

namespace core {

namespace {

// Positions were 16-bit integers: longer texts overflow, and so does a text that grows
// past that length while it is rewritten.
constexpr qsizetype kMaxLength = 32767;

void checkLength(const QString &s)
{
    if (s.size() > kMaxLength)
        vb::raise(vb::err::Overflow, QStringLiteral("TranslateSqlForServer"));
}

// "Sorts after a single blank": neither empty nor a blank nor beginning with a control
// character.
bool isFilled(const QString &s)
{
    return QString::compare(s, QStringLiteral(" "), Qt::CaseSensitive) > 0;
}

// Each occurrence of `key`, from the start of the text, given to `rewrite`: true when it rewrote
// the text there (the search goes on at the same place), false to pass the occurrence by.
template <typename Rewrite>
void eachOccurrence(QString &s, const QString &key, Rewrite rewrite)
{
    for (qsizetype from = 0, p = s.indexOf(key); p >= 0; p = s.indexOf(key, from))
        from = rewrite(p) ? p : p + 1;
}

// Step 2: DATEVALUE(x) becomes x.
void otherDates(QString &s)
{
    static const QString key = QStringLiteral("DATEVALUE(");
    eachOccurrence(s, key, [&](qsizetype p) {
        const qsizetype paren = s.indexOf(u')', p + key.size());
        if (paren < 0)
            return false;
        s.remove(paren, 1);
        s.remove(p, key.size());
        return true;
    });
}

// True when the function name at `at` sits directly in the parentheses of the last CALC
// before it (an expression of the data-shaping provider).
bool insideCalc(const QString &s, qsizetype at)
{
    if (at == 0)
        return false;
    const qsizetype calc = s.lastIndexOf(QStringLiteral("CALC"), at - 1);
    if (calc < 0)
        return false;
    int count = 0;
    for (qsizetype j = at - 1; j >= calc; --j) {
        const QChar c = s[j];
        if (c == u')')
            --count;
        else if (c == u'(')
            ++count;
        else if (c == u',' && count == 0)
            return false;
    }
    return count == 1;
}

struct Call {
    qsizetype open = 0;
    qsizetype close = 0;
    QList<qsizetype> commas; // commas at nesting 1, at most two
};

// The parentheses from the first "(" at or after `from`, with the commas at nesting 1.
std::optional<Call> callAt(const QString &s, qsizetype from)
{
    Call c;
    c.open = s.indexOf(u'(', from);
    if (c.open < 0)
        return std::nullopt;
    int count = 0;
    for (qsizetype j = c.open; j < s.size(); ++j) {
        const QChar ch = s[j];
        if (ch == u'(') {
            ++count;
        } else if (ch == u')') {
            if (--count == 0) {
                c.close = j;
                return c;
            }
        } else if (ch == u',' && count == 1 && c.commas.size() < 2) {
            c.commas.append(j);
        }
    }
    return std::nullopt; // never closed
}

// Steps 3 and 4: every upper-case `name` outside CALC rewritten by `rewrite`, which gets
// the call and returns the new text, or nullopt to leave the occurrence as it stands.
template <typename Rewrite>
void rewriteCalls(QString &s, const QString &name, const QString &calcName, Rewrite rewrite)
{
    qsizetype from = 0; // occurrences before this were left alone
    for (;;) {
        const qsizetype at = s.indexOf(name, from);
        if (at < 0)
            return;
        if (insideCalc(s, at)) {
            s.replace(at, name.size(), calcName); // lower case: never found again
            continue;
        }
        const auto call = callAt(s, at);
        const std::optional<QString> text = call ? rewrite(s, *call) : std::nullopt;
        if (!text) {
            from = at + 1;
            continue;
        }
        s.replace(at, call->close - at + 1, *text);
        checkLength(s);
    }
}

QString between(const QString &s, qsizetype after, qsizetype before)
{
    return s.mid(after + 1, before - after - 1);
}

std::optional<QString> iifToCase(const QString &s, const Call &c)
{
    if (c.commas.size() < 2)
        return std::nullopt;
    const QString cond = between(s, c.open, c.commas[0]);
    if (!isFilled(cond))
        return std::nullopt;
    return QStringLiteral(" CASE WHEN ") + cond + QStringLiteral(" THEN ") +
           between(s, c.commas[0], c.commas[1]) + QStringLiteral(" ELSE ") +
           between(s, c.commas[1], c.close) + QStringLiteral(" END ");
}

std::optional<QString> midToSubstring(const QString &s, const Call &c)
{
    if (c.commas.isEmpty())
        return std::nullopt;
    const QString a1 = between(s, c.open, c.commas[0]);
    if (!isFilled(a1))
        return std::nullopt;
    QString a2, a3;
    if (c.commas.size() == 1) {
        a2 = between(s, c.commas[0], c.close);
        a3 = QStringLiteral("LEN(") + a1 + QStringLiteral(")-") + a2 + QStringLiteral("+1");
    } else {
        a2 = between(s, c.commas[0], c.commas[1]);
        a3 = between(s, c.commas[1], c.close);
    }
    return QStringLiteral("SUBSTRING(") + a1 + u',' + a2 + u',' + a3 + u')';
}

// Step 5: ISNULL(x) becomes "x IS NULL "; the two-argument form stays.
void oneArgumentIsNull(QString &s)
{
    static const QString key = QStringLiteral("ISNULL");
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = s.indexOf(key, from);
        if (p < 0)
            return;
        const qsizetype comma = s.indexOf(u',', p + key.size());
        const qsizetype paren = s.indexOf(u')', p + key.size());
        if (comma >= 0 && (paren < 0 || comma < paren)) {
            if (paren < 0)
                return;
            from = paren + 1;
            continue;
        }
        const qsizetype open = s.indexOf(u'(', p + key.size());
        const qsizetype close = open < 0 ? -1 : s.indexOf(u')', open);
        if (close < 0) {
            from = p + 1;
            continue;
        }
        const QString arg = between(s, open, close);
        s.replace(p, close - p + 1, arg + QStringLiteral(" IS NULL "));
        checkLength(s);
        from = 0;
    }
}

bool isAliasBoundaryBefore(QChar c)
{
    return c == u' ' || c == u'(' || c == u'[' || c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

bool isAliasBoundaryAfter(QChar c)
{
    return c == u' ' || c == u')' || c == u']' || c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// Step 6: a select-list alias used again later in the same select list is replaced by its
// expression in parentheses.
void selectListAliases(QString &s)
{
    static const QString select = QStringLiteral("SELECT");
    static const QString from = QStringLiteral("FROM");
    static const QString as = QStringLiteral(" AS ");

    qsizetype sel = s.indexOf(select);
    while (sel >= 0) {
        qsizetype fromPos = s.indexOf(from, sel + select.size());
        if (fromPos < 0)
            return; // a SELECT without FROM ends the step
        qsizetype itemStart = sel;
        for (;;) {
            const qsizetype a = s.indexOf(as, itemStart);
            if (a < 0 || a >= fromPos)
                break;
            const qsizetype comma = s.indexOf(u',', a + as.size());
            const qsizetype itemEnd = (comma >= 0 && comma < fromPos) ? comma : fromPos;
            const QString alias = vb::Trim(s.mid(a + as.size(), itemEnd - a - as.size()));
            itemStart = itemEnd;
            if (alias.isEmpty())
                continue;

            const qsizetype lastComma = s.lastIndexOf(u',', a - 1);
            const qsizetype exprStart = (lastComma < sel) ? sel + select.size() + 1 : lastComma + 1;
            const QString expr = a > exprStart ? vb::Trim(s.mid(exprStart, a - exprStart)) : QString();
            const bool selfReferring = expr.contains(alias);

            qsizetype pos = itemEnd;
            for (;;) {
                const qsizetype o = s.indexOf(alias, pos);
                if (o < 0 || o + alias.size() > fromPos)
                    break;
                const qsizetype after = o + alias.size();
                const bool counts = isAliasBoundaryBefore(s[o - 1]) && after < s.size() &&
                                    isAliasBoundaryAfter(s[after]);
                if (!counts || selfReferring) {
                    pos = o + 1;
                    continue;
                }
                const QString repl = QStringLiteral(" (") + expr + QStringLiteral(") ");
                s.replace(o, alias.size(), repl);
                checkLength(s);
                fromPos = s.indexOf(from, sel + select.size());
                pos = o + repl.size();
            }
        }
        sel = s.indexOf(select, fromPos + 1);
    }
}

void removeJoined(QString &s, const QString &word)
{
    for (int blanks = 1; blanks <= 5; ++blanks)
        s.replace(word + QString(blanks, u' ') + QStringLiteral("AND"), QString());
}

// The literals of the text. While the steps run, each literal ('…' with '' inside, or "…" with
// "" inside) stands as a mark, the control characters 1 and 2 around its number, so that no step
// finds its patterns, commas or quotes in a value: a name or code holding "TRUE", "IIF(", a comma
// or a quote stays the value it was. At the end each literal is written back between single
// quotes. An unterminated literal stays as written.
constexpr QChar kOpenMark(1);
constexpr QChar kCloseMark(2);

vb::Error controlCharacter()
{
    return vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("TranslateSqlForServer"),
                     QStringLiteral("Stavek SQL ima zunaj besedila nedovoljen znak."));
}

QString markOf(qsizetype i)
{
    return kOpenMark + QString::number(i) + kCloseMark;
}

QString maskedLiterals(const QString &s, QStringList &values)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == kOpenMark || c == kCloseMark)
            throw controlCharacter();
        if (c != u'\'' && c != u'"') {
            out += c;
            ++i;
            continue;
        }
        QString value;
        qsizetype j = i + 1;
        bool closed = false;
        while (j < s.size()) {
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c) {
                    value += c;
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            value += s[j++];
        }
        if (!closed) {
            out += s.mid(i);
            break;
        }
        out += markOf(values.size());
        values << value;
        i = j + 1;
    }
    return out;
}

// The number of the mark at `at` and the length of the mark, when one stands there.
std::optional<std::pair<qsizetype, qsizetype>> markAt(const QString &s, qsizetype at, const QStringList &values)
{
    if (at >= s.size() || s[at] != kOpenMark)
        return std::nullopt;
    const qsizetype close = s.indexOf(kCloseMark, at + 1);
    bool ok = false;
    const qsizetype i = close < 0 ? -1 : s.mid(at + 1, close - at - 1).toLongLong(&ok);
    if (!ok || i < 0 || i >= values.size())
        return std::nullopt;
    return std::pair{i, close - at + 1};
}

// The literals written back: between single quotes, a quote inside doubled, and a NUL
// character, which SQL Server does not read inside a literal, joined in as CHAR(0).
QString unmaskedLiterals(const QString &s, const QStringList &values)
{
    if (values.isEmpty())
        return s;
    QString out;
    out.reserve(s.size() + 16 * values.size());
    for (qsizetype k = 0; k < s.size();) {
        const auto mark = markAt(s, k, values);
        if (!mark) {
            out += s[k++];
            continue;
        }
        QString v = values[mark->first];
        v.replace(u'\'', QStringLiteral("''"));
        v.replace(QChar(0), QStringLiteral("'+CHAR(0)+'"));
        out += u'\'' + v + u'\'';
        k += mark->second;
    }
    return out;
}

// Step 1 on the masked text: DATEVALUE(<literal>…) becomes the literal '<yyyymmdd>'. An
// occurrence without a literal or a closing parenthesis is left for the next step as it stands.
void quotedDates(QString &s, QStringList &values)
{
    static const QString key = QStringLiteral("DATEVALUE(");
    eachOccurrence(s, key, [&](qsizetype p) {
        const auto mark = markAt(s, p + key.size(), values);
        const qsizetype paren = mark ? s.indexOf(u')', p + key.size() + mark->second) : -1;
        if (paren < 0)
            return false;
        const vb::Date d = vb::CDate(vb::Variant(values[mark->first]));
        values << QStringLiteral("%1%2%3")
                      .arg(vb::Year(d), 4, 10, QLatin1Char('0'))
                      .arg(vb::Month(d), 2, 10, QLatin1Char('0'))
                      .arg(vb::Day(d), 2, 10, QLatin1Char('0'));
        s.replace(p, paren - p + 1, markOf(values.size() - 1));
        return true;
    });
}

// Step 8's DATEDIFF('D' on the masked text.
void dayDifference(QString &s, const QStringList &values)
{
    static const QString key = QStringLiteral("DATEDIFF(");
    for (qsizetype p = s.indexOf(key); p >= 0; p = s.indexOf(key, p + 1)) {
        const auto mark = markAt(s, p + key.size(), values);
        if (mark && values[mark->first] == QLatin1String("D"))
            s.replace(p + key.size(), mark->second, QStringLiteral("D"));
    }
}

} // namespace

namespace {

// Steps 1 to 12 on the upper-cased text, its literals masked.
void rewriteSteps(QString &s, QStringList &literals)
{
    // 1, 2. Dates.
    quotedDates(s, literals);
    otherDates(s);

    // 3. IIF becomes CASE (kept inside CALC, in lower case).
    rewriteCalls(s, QStringLiteral("IIF"), QStringLiteral("iif"), iifToCase);
    // 4. MID becomes SUBSTRING.
    rewriteCalls(s, QStringLiteral("MID"), QStringLiteral("mid"), midToSubstring);

    // 5. One-argument ISNULL.
    oneArgumentIsNull(s);

    // 6. Select-list aliases.
    selectListAliases(s);

    // 7. Double quotes (of a literal left unterminated; the others are masked).
    s.replace(u'"', u'\'');

    // 8. Functions.
    s.replace(QStringLiteral("UCASE"), QStringLiteral("UPPER"));
    s.replace(QStringLiteral(" DATE("), QStringLiteral(" GETDATE("));
    s.replace(QStringLiteral(",DATE("), QStringLiteral(",GETDATE("));
    dayDifference(s, literals);
    checkLength(s);

    // 9. TRUE.
    if (s.endsWith(QStringLiteral("WHERE TRUE")))
        s.chop(10);
    s.replace(QStringLiteral("=TRUE"), QStringLiteral("=1 "));
    removeJoined(s, QStringLiteral("TRUE"));
    s.replace(QStringLiteral("TRUE"), QStringLiteral("  1=1  "));
    checkLength(s);

    // 10. FALSE.
    removeJoined(s, QStringLiteral("FALSE"));
    s.replace(QStringLiteral("=FALSE"), QStringLiteral("=0 "));
    s.replace(QStringLiteral("FALSE"), QStringLiteral("  1<>1  "));
    checkLength(s);

    // 11.
    s.replace(QStringLiteral("DELETE * FROM"), QStringLiteral("DELETE FROM"));

    // 12. Ledger tables in the own database's queries.
    if (s.contains(QStringLiteral("FROM GK."))) {
        s.replace(QStringLiteral("FROM GK."),
                  QStringLiteral("FROM ") + DatabaseQualifier(settings().gkConnStr) + u'.');
        checkLength(s);
    }
}

} // namespace

void TranslateSqlForServer(QString &sql)
{
    checkLength(sql);
    QString &s = sql;

    // 0. Trimmed and upper-cased, string literals included.
    s = vb::UCase(vb::Trim(s));

    // The literals are kept out of the steps; a step that fails leaves them as they were.
    QStringList literals;
    s = maskedLiterals(s, literals);
    try {
        rewriteSteps(s, literals);
    } catch (const vb::Error &) {
        s = unmaskedLiterals(s, literals);
        throw;
    }
    s = unmaskedLiterals(s, literals);
    checkLength(s);
}

namespace {

vb::Error noCatalog()
{
    return vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("ZEV"),
                     QStringLiteral("Niz povezave s strežnikom SQL ne navaja podatkovne baze: manjka ključ "
                                    "Initial Catalog (ali Database)."));
}

} // namespace

QString DatabaseQualifier(const QString &connStr)
{
    const QString u = vb::UCase(connStr);

    // A Jet file: the path up to and including ".MDB", after the last "=" before it.
    const qsizetype mdb = u.indexOf(QStringLiteral(".MDB"));
    if (mdb >= 0) {
        const qsizetype eq = u.lastIndexOf(u'=', mdb);
        return vb::Trim(u.mid(eq + 1, mdb + 4 - (eq + 1)));
    }

    // SQL Server: the catalog. Positions are 1-based as the keys line up: "INITIAL CATALOG="
    // and "DATABASE=" both end 16 characters after `pos`.
    qsizetype pos = vb::InStr(u, QStringLiteral("INITIAL CATALOG"));
    if (pos == 0) {
        const qsizetype database = vb::InStr(u, QStringLiteral("DATABASE"));
        // Without either key there is no catalog: a qualifier made of the wrong part of the
        // string would only fail later, on the server.
        if (database == 0)
            throw noCatalog();
        pos = database - 7;
    }
    const qsizetype valueStart = pos + 16;                        // 1-based
    const qsizetype semi = u.indexOf(u';', pos + 15 - 1) + 1;     // 1-based, 0 when none
    QString value;
    if (semi == 0)
        value = u.mid(valueStart - 1);
    else if (semi > valueStart)
        value = u.mid(valueStart - 1, semi - valueStart);
    // An empty catalog ("Initial Catalog=;") names no database either: ".dbo" alone would only
    // fail later, on the server.
    if (vb::Trim(value).isEmpty())
        throw noCatalog();
    return vb::Trim(value) + QStringLiteral(".dbo");
}

} // namespace core
