/*
 * Carries values and errors across the ODBC interface in both directions. A statement is
 * allocated, run and then read cell by cell, and the ADO type, such as adoTypeOf derives from a
 * column description, decides which C type a cell is fetched in. Parameters go the other way: each
 * becomes a byte buffer with its ODBC types, and all are added before they are bound. Where a
 * failed call raises an error, raiseOdbc reads the driver's diagnostics from the handle and turns
 * the SQLSTATE into an error number.
 */
#include "platform/db/odbc_p.h"

#include "platform/db/dberror.h"
#include "platform/db/odbc_connstr.h"
#include "platform/db/odbcbackend.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace db::odbc {

// Reads up to 19 records from the handle, numbered from 1, until the driver has no more. The state
// and native code are those of the first record, which ODBC ranks highest; the text joins all the
// records read with line breaks. A null handle gives empty diagnostics.
Diagnostics diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    Diagnostics d;
    if (!handle)
        return d;
    QStringList lines;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLWCHAR state[6] = {0};
        SQLWCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message, 1023, &len);
        if (!ok(rc))
            break;
        const QString st = fromWide(state, 5);
        if (d.state.isEmpty()) {
            d.state = st;
            d.native = native;
        }
        // The driver reports the full length of a message even when it was cut to fit the buffer,
        // hence the limit.
        lines << QStringLiteral("[%1] %2").arg(st, fromWide(message, std::min<SQLSMALLINT>(len, 1023)));
    }
    d.text = lines.join(QLatin1Char('\n'));
    return d;
}

// Must be called before any other ODBC call on the same handle, since a new call clears the
// diagnostics of the failed one. A known SQLSTATE sets its own error number, and the timeout and
// constraint states (class 23) also replace the caller's description. The driver's full text and
// the statement go into the detail.
[[noreturn]] void raiseOdbc(SQLSMALLINT type, SQLHANDLE handle, const QString &what, const QString &sql)
{
    const Diagnostics d = diagnostics(type, handle);
    long number = adoerr::EngineError;
    QString description = what;
    const QString st = d.state;
    if (st == QLatin1String("HYT00") || st == QLatin1String("HYT01")) {
        number = dberr::Timeout;
        description = QStringLiteral("Strežnik SQL ni odgovoril v predpisanem času.");
    } else if (st.startsWith(QLatin1String("23"))) {
        number = dberr::DuplicateKey;
        description = QStringLiteral("Zapisa ni mogoče shraniti: ključ ali omejitev tabele ga zavrne.");
    } else if (st == QLatin1String("42S02")) {
        number = dberr::UnknownTable;
    } else if (st == QLatin1String("42S22")) {
        number = dberr::UnknownColumn;
    } else if (st == QLatin1String("42000") || st == QLatin1String("37000")) {
        number = dberr::SyntaxError;
    }
    QString detail = d.text;
    if (!sql.isEmpty())
        detail += QStringLiteral("\n") + sql;
    // Only an error without a number of its own shows the driver's first line in the description;
    // for the others it stays in the detail.
    if (!d.text.isEmpty() && number == adoerr::EngineError)
        description += QStringLiteral(" ") + d.text.section(QLatin1Char('\n'), 0, 0);
    raiseError(number, kSource, description, detail);
}

// A name already in brackets is returned as it is, so quoting twice changes nothing. Otherwise
// "a]b" becomes "[a]]b]".
QString quoteName(const QString &name)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        return n;
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

// A table with its schema (or database.schema), each part quoted.
QString qualifiedTable(const QString &schema, const QString &table)
{
    // "main" is SQLite's name for its main database, so here it counts as no schema.
    if (schema.isEmpty() || schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
        return quoteName(table);
    QStringList parts;
    for (const QString &p : schema.split(QLatin1Char('.')))
        parts << quoteName(p);
    return parts.join(QLatin1Char('.')) + QLatin1Char('.') + quoteName(table);
}

// "db.dbo.t" into ("db.dbo", "t"); brackets removed.
std::pair<QString, QString> splitQualified(const QString &name)
{
    QStringList parts;
    for (QString p : name.split(QLatin1Char('.'))) {
        if (p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']')))
            p = p.mid(1, p.size() - 2);
        parts << p;
    }
    // split gives at least one part, so there is a table to take even for "t" alone, whose schema
    // is then empty.
    const QString table = parts.takeLast();
    return {parts.join(QLatin1Char('.')), table};
}

// ADO type and size of an ODBC column description.
std::pair<int, long> adoTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT decimals)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID:
        // A driver can report size 0 for a text without a fixed limit, such as varchar(max), so it
        // is typed as long text.
        if (size == 0 || size > 1073741823)
            return {adLongVarWChar, 1073741823};
        return {adVarWChar, static_cast<long>(size)};
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return {adLongVarWChar, 1073741823};
    case SQL_BIT:
        return {adBoolean, 2};
    case SQL_TINYINT:
        return {adUnsignedTinyInt, 1};
    case SQL_SMALLINT:
        return {adSmallInt, 2};
    case SQL_INTEGER:
        return {adInteger, 4};
    case SQL_BIGINT:
        return {adBigInt, 8};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return {adDouble, 8};
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Four decimals with precision 19 or 10 are the shape of money and smallmoney, which
        // become Currency. Without decimals, up to 9 digits fit a 32-bit integer (999999999 is
        // below 2147483647), but 10 digits might not.
        if (decimals == 4 && (size == 19 || size == 10))
            return {adCurrency, 8};
        if (decimals == 0 && size > 0 && size <= 9)
            return {adInteger, 4};
        return {adNumeric, 19};
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
        return {adDate, 8};
    // Typed as long text, so value() reads binary columns through text().
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return {adLongVarWChar, 1073741823};
    default:
        return {adVarWChar, 255};
    }
}

QString currencyText(vb::Currency c)
{
    const int64_t raw = c.raw;
    const bool negative = raw < 0;
    // Negating the lowest int64_t would overflow, so one is added before the sign is turned and
    // once more after the cast. Raw -12345 gives 12345 and the text "-1.2345"; raw 50 gives
    // "0.0050", where the padding keeps the four decimals in place.
    const uint64_t a = negative ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + QLatin1Char('.')
        + QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
}

// A single-table SELECT ("… FROM t [WHERE|ORDER|GROUP …]"): the table, else empty.
QString singleTableOf(const QString &sql)
{
    // After the name only WHERE, ORDER, GROUP, a semicolon or the end may stand, so "SELECT * FROM
    // a, b" and "SELECT * FROM t x" give no table. The captured name may have several parts and
    // keeps its brackets.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s.+?\\sFROM\\s+((?:\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)(?:\\.(?:\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*))*)\\s*(WHERE\\s.*|ORDER\\s.*|GROUP\\s.*|;?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    // The pattern lets anything follow WHERE, so a UNION behind it would still match. The words
    // are sought in the whole text; one inside a text literal also gives an empty result.
    if (sql.contains(QRegularExpression(QStringLiteral("\\bJOIN\\b|\\bUNION\\b"), QRegularExpression::CaseInsensitiveOption)))
        return {};
    return m.captured(1);
}

Statement::Statement(SQLHDBC dbc, int timeout)
{
    // There is no statement handle yet when this fails, so the diagnostics come from the
    // connection.
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_)))
        raiseOdbc(SQL_HANDLE_DBC, dbc, QStringLiteral("Ukaza za strežnik SQL ni mogoče pripraviti."));
    // A timeout of 0 or less leaves the driver's own setting in force.
    if (timeout > 0)
        SQLSetStmtAttr(h_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
}

Statement::~Statement()
{
    if (h_)
        SQLFreeHandle(SQL_HANDLE_STMT, h_);
}

void Statement::execDirect(const QString &sql)
{
    // wptr only points into this copy, so it has to live until the call returns.
    std::u16string w = wide(sql);
    const SQLRETURN rc = SQLExecDirectW(h_, wptr(w), static_cast<SQLINTEGER>(w.size()));
    if (!ok(rc) && rc != SQL_NO_DATA)
        raiseOdbc(SQL_HANDLE_STMT, h_, QStringLiteral("Strežnik SQL je zavrnil ukaz."), sql);
}

long Statement::rowCount()
{
    SQLLEN n = 0;
    // Drivers give -1 where the count is not known; it becomes 0, as does a failed call.
    if (!ok(SQLRowCount(h_, &n)) || n < 0)
        return 0;
    return static_cast<long>(n);
}

// Reads a cell of any length in pieces of at most 2047 characters, the last place in the buffer
// being the terminator. Each SQLGetData call goes on where the previous one stopped, so 5000
// characters arrive as 2047, 2047 and 906. SQL_SUCCESS marks the last piece, while
// SQL_SUCCESS_WITH_INFO sends the loop round again. Read a column once per row, as a second
// reading finds no data left.
vb::Variant Statement::text(SQLUSMALLINT col)
{
    QString out;
    SQLWCHAR buf[2048];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h_, col, SQL_C_WCHAR, buf, sizeof(buf), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            raiseOdbc(SQL_HANDLE_STMT, h_, QStringLiteral("Podatka ni mogoče prebrati."));
        if (ind == SQL_NULL_DATA)
            return vb::Variant::null();
        const SQLLEN cap = static_cast<SQLLEN>(sizeof(buf) / sizeof(SQLWCHAR)) - 1;
        // The indicator holds the bytes that were left before this call, or SQL_NO_TOTAL when the
        // driver cannot tell. In either case of a cut piece the buffer is full, so cap characters
        // are taken.
        const SQLLEN chars = (ind == SQL_NO_TOTAL || ind / static_cast<SQLLEN>(sizeof(SQLWCHAR)) > cap)
            ? cap
            : ind / static_cast<SQLLEN>(sizeof(SQLWCHAR));
        out += fromWide(buf, chars);
        if (rc == SQL_SUCCESS)
            break;
    }
    return vb::Variant(out);
}

vb::Variant Statement::value(SQLUSMALLINT col, int adoType)
{
    switch (adoType) {
    case adBoolean: {
        unsigned char b = 0;
        return fixed(col, SQL_C_BIT, b) ? vb::Variant(b != 0) : vb::Variant::null();
    }
    case adUnsignedTinyInt:
    case adSmallInt:
    case adInteger:
    case adBigInt: {
        // Whole numbers are fetched in 64 bits and narrowed afterwards: the two small types to a
        // VB Integer, the others to a Long when they fit and to a Double when they do not.
        SQLBIGINT i = 0;
        if (!fixed(col, SQL_C_SBIGINT, i))
            return vb::Variant::null();
        if (adoType == adSmallInt || adoType == adUnsignedTinyInt)
            return vb::Variant::integer(static_cast<int16_t>(i));
        if (i >= INT32_MIN && i <= INT32_MAX)
            return vb::Variant::lng(static_cast<int32_t>(i));
        return vb::Variant(static_cast<double>(i));
    }
    case adDouble:
    case adSingle:
    case adNumeric: {
        double d = 0;
        return fixed(col, SQL_C_DOUBLE, d) ? vb::Variant(d) : vb::Variant::null();
    }
    case adCurrency: {
        // Read as text because a double cannot hold most decimal fractions exactly.
        const vb::Variant t = text(col);
        return t.isNull() ? t : odbcMoneyFromText(t.stringValue());
    }
    case adDate: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!fixed(col, SQL_C_TYPE_TIMESTAMP, ts))
            return vb::Variant::null();
        double serial = 0;
        // A zero year leaves the day part at 0, so the value is a time of day alone: 18:00 gives
        // 0.75.
        if (ts.year != 0)
            serial = vb::DateSerial(ts.year, ts.month, ts.day).serial;
        const double seconds = ts.hour * 3600.0 + ts.minute * 60.0 + ts.second;
        // The fraction of a VB date counts away from zero, also before day 0: day -1 at 06:00 is
        // -1.25, not -0.75.
        serial += serial < 0 ? -seconds / 86400.0 : seconds / 86400.0;
        return vb::Variant(vb::Date{serial});
    }
    default:
        return text(col);
    }
}

// Turns one value into a buffer with its ODBC description; the order of the calls is the order of
// the parameter markers. A Null also gets a buffer and the types of its column, and only the
// indicator SQL_NULL_DATA tells the driver to ignore the contents.
void Parameters::add(const vb::Variant &value, int adoType)
{
    Param p;
    vb::Variant v = value;
    if (v.isEmpty())
        v = vb::Variant::null();
    const bool null = v.isNull();
    int type = adoType;
    // A value without a declared type is typed by what it holds. A Null cannot be, so it falls to
    // the default case and goes as wide text.
    if (!null && (type == adVariant || type == adEmpty))
        type = adoTypeOfValue(v);
    switch (type) {
    case adCurrency: {
        // Sent as decimal text, so the four decimals arrive exactly. SQL_NTS makes the driver look
        // for the zero byte added at the end.
        const QByteArray t = null ? QByteArray("0") : currencyText(vb::CCur(v)).toLatin1();
        p.bytes = std::vector<char>(t.begin(), t.end());
        p.bytes.push_back('\0');
        p.cType = SQL_C_CHAR;
        p.sqlType = SQL_DECIMAL;
        p.size = 19;
        p.decimals = 4;
        p.ind = null ? SQL_NULL_DATA : SQL_NTS;
        break;
    }
    case adDate:
    case adDBDate:
    case adDBTimeStamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!null) {
            const vb::Date d = vb::CDate(v);
            ts.year = static_cast<SQLSMALLINT>(vb::Year(d));
            ts.month = static_cast<SQLUSMALLINT>(vb::Month(d));
            ts.day = static_cast<SQLUSMALLINT>(vb::Day(d));
            ts.hour = static_cast<SQLUSMALLINT>(vb::Hour(d));
            ts.minute = static_cast<SQLUSMALLINT>(vb::Minute(d));
            ts.second = static_cast<SQLUSMALLINT>(vb::Second(d));
        }
        p.bytes.resize(sizeof(ts));
        std::memcpy(p.bytes.data(), &ts, sizeof(ts));
        p.cType = SQL_C_TYPE_TIMESTAMP;
        p.sqlType = SQL_TYPE_TIMESTAMP;
        p.size = 19;
        p.decimals = 0;
        p.ind = null ? SQL_NULL_DATA : static_cast<SQLLEN>(sizeof(ts));
        break;
    }
    case adBoolean: {
        // VB's True is -1, but a bit takes 0 or 1.
        const unsigned char b = !null && vb::CBool(v) ? 1 : 0;
        p.bytes = {static_cast<char>(b)};
        p.cType = SQL_C_BIT;
        p.sqlType = SQL_BIT;
        p.size = 1;
        p.ind = null ? SQL_NULL_DATA : 1;
        break;
    }
    case adSmallInt:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adInteger:
    case adBigInt: {
        // Whole numbers as VB rounds them (halves to even).
        SQLBIGINT i = 0;
        if (!null) {
            const double d = vb::CDbl(v);
            // CLng covers 32 bits only, so larger values are rounded by nearbyint. The bound is
            // strict: 2147483646.6 still goes to CLng and rounds to 2147483647, which fits.
            i = std::fabs(d) < 2147483647.0 ? static_cast<SQLBIGINT>(vb::CLng(v)) : static_cast<SQLBIGINT>(std::nearbyint(d));
        }
        p.bytes.resize(sizeof(i));
        std::memcpy(p.bytes.data(), &i, sizeof(i));
        p.cType = SQL_C_SBIGINT;
        p.sqlType = SQL_BIGINT;
        p.size = 19;
        p.ind = null ? SQL_NULL_DATA : static_cast<SQLLEN>(sizeof(i));
        break;
    }
    case adDouble:
    case adSingle:
    case adNumeric:
    case adDecimal: {
        const double d = null ? 0.0 : vb::CDbl(v);
        p.bytes.resize(sizeof(d));
        std::memcpy(p.bytes.data(), &d, sizeof(d));
        p.cType = SQL_C_DOUBLE;
        p.sqlType = SQL_DOUBLE;
        p.size = 15;
        p.ind = null ? SQL_NULL_DATA : static_cast<SQLLEN>(sizeof(d));
        break;
    }
    default: {
        const QString s = null ? QString() : vb::CStr(v);
        // resize fills the buffer with zeros, so the extra place serves as the terminator; the
        // indicator below counts the bytes without it.
        p.bytes.resize((static_cast<size_t>(s.size()) + 1) * sizeof(SQLWCHAR));
        std::memcpy(p.bytes.data(), s.utf16(), static_cast<size_t>(s.size()) * sizeof(SQLWCHAR));
        p.cType = SQL_C_WCHAR;
        p.sqlType = s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // An empty text is declared with size 1, as a driver may refuse a size of 0.
        p.size = static_cast<SQLULEN>(std::max<qsizetype>(1, s.size()));
        p.ind = null ? SQL_NULL_DATA : static_cast<SQLLEN>(s.size() * sizeof(SQLWCHAR));
        break;
    }
    }
    params_.push_back(std::move(p));
}

// SQLBindParameter stores the addresses of the bytes and of the indicator, and the driver reads
// them only when the statement runs. After this call nothing may be added, since a growing vector
// would move the indicators, and this object has to outlive the execution.
void Parameters::bind(SQLHSTMT stmt, const QString &sql)
{
    for (size_t i = 0; i < params_.size(); ++i) {
        Param &p = params_[i];
        const SQLRETURN rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                              p.size, p.decimals, p.bytes.data(),
                                              static_cast<SQLLEN>(p.bytes.size()), &p.ind);
        if (!ok(rc))
            raiseOdbc(SQL_HANDLE_STMT, stmt, QStringLiteral("Parametra ukaza ni mogoče podati."), sql);
    }
}

// The value of a result column of a catalogue function as text.
QString catalogText(Statement &st, SQLUSMALLINT col)
{
    const vb::Variant v = st.text(col);
    return v.isNull() ? QString() : v.stringValue();
}

// A NULL cell gives 0, so the caller cannot tell it from a stored zero.
long catalogNumber(Statement &st, SQLUSMALLINT col)
{
    SQLBIGINT i = 0;
    return st.fixed(col, SQL_C_SBIGINT, i) ? static_cast<long>(i) : 0;
}

// The FreeTDS driver by name when unixODBC knows it, else by its library.
QString resolveDriver(SQLHENV env, const QString &connStr)
{
    const QString prefix = QStringLiteral("Driver=") + QString::fromLatin1(kSqlServerOdbcDriver);
    // Only strings built for SQL Server start this way. An ODBC string has its key written as
    // "DRIVER=" and is returned unchanged, because the comparison respects case.
    if (!connStr.startsWith(prefix))
        return connStr;
    SQLWCHAR desc[256];
    SQLWCHAR attrs[1024];
    SQLSMALLINT dl = 0, al = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (ok(SQLDriversW(env, dir, desc, 255, &dl, attrs, 1023, &al))) {
        // The first call starts the list of installed drivers and the later ones move through it;
        // without this change the loop would read the first entry again and again.
        dir = SQL_FETCH_NEXT;
        if (fromWide(desc, dl).compare(QString::fromLatin1(kSqlServerOdbcDriver), Qt::CaseInsensitive) == 0)
            return connStr;
    }
    for (const char *lib : {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
                            "/usr/lib/odbc/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so"}) {
        // Only the driver's name is replaced by the path; the rest, from the semicolon on, is
        // kept. When none of the libraries exists the string is returned unchanged.
        if (QFileInfo::exists(QString::fromLatin1(lib)))
            return QStringLiteral("Driver=") + QString::fromLatin1(lib) + connStr.mid(prefix.size());
    }
    return connStr;
}

} // namespace db::odbc

namespace db {

// An exact decimal text ("-123.4567", "1e3" is read as a number) as Currency.
vb::Variant odbcMoneyFromText(const QString &text)
{
    QString t = text.trimmed();
    // An exponent would shift the decimal point, which the digit loop below does not follow, so
    // such a text goes through a double.
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return vb::Variant(vb::Currency::fromDouble(t.toDouble()));
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t = t.mid(1);
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // A money text beyond the Currency range is an overflow, as reading it into a Currency is in VB.
    int64_t raw = 0;
    // Collects the digits as one whole number of ten-thousandths, the unit of Currency, with the
    // sign kept apart until the end.
    auto push = [&raw](int digit) {
        if (__builtin_mul_overflow(raw, 10, &raw) || __builtin_add_overflow(raw, digit, &raw))
            vb::raise(vb::err::Overflow);
    };
    for (QChar c : whole)
        if (c.isDigit())
            push(c.digitValue());
    // Exactly four decimals are pushed, with zeros for the missing ones: "1.5" becomes 15000.
    for (int i = 0; i < 4; ++i)
        push(i < frac.size() && frac[i].isDigit() ? frac[i].digitValue() : 0);
    // Beyond four decimals: round half to even.
    if (frac.size() > 4) {
        // The fifth decimal decides, and later ones matter only when it is 5. "123.45675" has raw
        // 1234567 and an exact half; as raw is odd it goes up to 1234568, while "0.00005" stays 0.
        const int next = frac[4].digitValue();
        bool rest = false;
        for (int i = 5; i < frac.size(); ++i)
            rest = rest || (frac[i].isDigit() && frac[i] != QLatin1Char('0'));
        if (next > 5 || (next == 5 && (rest || (raw % 2) != 0))) {
            if (raw == INT64_MAX)
                vb::raise(vb::err::Overflow);
            ++raw;
        }
    }
    return vb::Variant(vb::Currency::fromRaw(negative ? -raw : raw));
}

} // namespace db
