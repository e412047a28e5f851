// Types and values of the SQLite backend: declared types and ADO types, a stored value read
// as the recordset keeps it and bound back, and a statement's result read into rows.
#include "platform/db/sqlitebackend_p.h"

#include "platform/db/columnsums.h"
#include "platform/db/dberror.h"
#include "platform/db/sqliteext_internal.h"
#include "platform/vb/datetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace db {

namespace sqliteimpl {

long definedSizeOf(int type)
{
    switch (type) {
    case adCurrency: case adDate: case adDouble: case adBigInt: return 8;
    case adInteger: case adSingle: return 4;
    case adSmallInt: case adBoolean: return 2;
    case adUnsignedTinyInt: case adTinyInt: return 1;
    case adLongVarWChar: case adLongVarChar: return 536870910;
    default: return 255;
    }
}

QString valueText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}
vb::Variant nativeValue(sqlite3_value *v, int ct)
{
    switch (ct) {
    case SQLITE_NULL: return vb::Variant::null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return vb::Variant::lng(static_cast<int32_t>(n));
        return vb::Variant(static_cast<double>(n));
    }
    case SQLITE_FLOAT: return vb::Variant(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
        return vb::Variant(QString::fromLatin1(p, sqlite3_value_bytes(v)));
    }
    default: return vb::Variant(valueText(v));
    }
}

} // namespace sqliteimpl

using namespace sqliteimpl;

namespace {

// Days from 1.1.1970 of a civil date (proleptic Gregorian calendar).
long long daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The stored date forms "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" read straight from the bytes
// (the common case; anything else goes through vb::fromIsoText).
std::optional<vb::Date> fastIsoDate(const char *p, int n)
{
    auto digits = [p](int at, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = p[at + i];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if ((n != 10 && n != 19) || p[4] != '-' || p[7] != '-')
        return std::nullopt;
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + (m == 2 && leap))
        return std::nullopt;
    static const long long epoch = daysFromCivil(1899, 12, 30);
    double serial = static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - epoch);
    if (n == 19) {
        if (p[10] != ' ' || p[13] != ':' || p[16] != ':')
            return std::nullopt;
        const int h = digits(11, 2), mi = digits(14, 2), se = digits(17, 2);
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
            return std::nullopt;
        serial += (h * 3600 + mi * 60 + se) / 86400.0;
    }
    return vb::Date{serial};
}

// The hash of a text's bytes, by which a result's column looks it up: it reads the bytes eight at
// a time and mixes them: the hash of byte arrays of the library takes several times as long, and a
// column is hashed for every text it looks up, which for a column of ever new texts (a document's
// number, a description) was most of what trying to share them cost.
size_t textHash(QByteArrayView bytes) noexcept
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t left = size_t(bytes.size());
    quint64 h = quint64(left) * 0x9E3779B97F4A7C15ULL;
    const auto mix = [](quint64 x) {
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ULL;
        x ^= x >> 29;
        return x;
    };
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = mix((h ^ word) * 0x94D049BB133111EBULL);
    }
    quint64 tail = 0;
    std::memcpy(&tail, p, left);
    h = mix((h ^ tail) * 0x94D049BB133111EBULL);
    return size_t(h ^ (h >> 32));
}

// The bytes of a text shared by a result's column, as the key of the column's table, with their
// hash: the table compares the hashes before the bytes, so that the entries a lookup passes over
// are told apart without reading their bytes, kept elsewhere (and its growth hashes nothing again).
struct SharedText {
    QByteArrayView bytes;
    size_t hash;
    bool operator==(const SharedText &other) const noexcept { return hash == other.hash && bytes == other.bytes; }
};

size_t qHash(const SharedText &key, size_t seed) noexcept { return key.hash ^ seed; }

} // namespace

std::pair<int, long> adoTypeOfDeclared(const QString &declaredType)
{
    QString d = declaredType.trimmed().toUpper();
    const int coll = d.indexOf(QLatin1String("COLLATE"));
    if (coll >= 0)
        d = d.left(coll).trimmed();
    // The size is the first number that follows an opening bracket and blanks.
    long size = 0;
    for (qsizetype open = d.indexOf(QLatin1Char('(')); open >= 0; open = d.indexOf(QLatin1Char('('), open + 1)) {
        qsizetype i = open + 1;
        while (i < d.size() && d.at(i).isSpace())
            ++i;
        qsizetype end = i;
        while (end < d.size() && d.at(end).isDigit())
            ++end;
        if (end > i) {
            size = QStringView(d).mid(i, end - i).toLong();
            break;
        }
    }
    const QString base = d.section(QLatin1Char('('), 0, 0).trimmed();
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (base == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"VARCHAR", "CHAR", "TEXT", "NVARCHAR", "NCHAR", "VARYING CHARACTER", "CHARACTER", "STRING"}))
        return {adVarWChar, size > 0 ? size : 255};
    if (is({"LONGTEXT", "MEMO", "CLOB", "NTEXT", "LONGCHAR", "NOTE"}))
        return {adLongVarWChar, 536870910};
    if (is({"CURRENCY", "MONEY"}))
        return {adCurrency, 8};
    if (is({"DATETIME", "DATE", "TIMESTAMP", "TIME"}))
        return {adDate, 8};
    if (is({"BIT", "YESNO", "LOGICAL", "BOOLEAN", "BOOL"}))
        return {adBoolean, 2};
    if (is({"BYTE", "TINYINT"}))
        return {adUnsignedTinyInt, 1};
    if (is({"SMALLINT", "SHORT", "INTEGER2"}))
        return {adSmallInt, 2};
    if (is({"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT", "INTEGER4", "MEDIUMINT"}))
        return {adInteger, 4};
    if (is({"BIGINT"}))
        return {adBigInt, 8};
    if (is({"SINGLE", "REAL", "FLOAT4"}))
        return {adSingle, 4};
    if (is({"DOUBLE", "FLOAT", "NUMBER", "NUMERIC", "DECIMAL", "DOUBLE PRECISION", "FLOAT8"}))
        return {adDouble, 8};
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT")))
        return {adVarWChar, size > 0 ? size : 255};
    if (base.contains(QLatin1String("INT")))
        return {adInteger, 4};
    if (base.isEmpty())
        return {-1, 0};
    return {adDouble, 8};
}

QString declaredTypeOfAdo(int adoType, long definedSize, bool autoIncrement)
{
    switch (adoType) {
    case adVarWChar: case adWChar: case adChar: case adVarChar: case adBSTR:
        return QStringLiteral("VARCHAR(%1) COLLATE SLNOCASE").arg(definedSize > 0 && definedSize <= 255 ? definedSize : 255);
    case adLongVarWChar: case adLongVarChar:
        return QStringLiteral("LONGTEXT COLLATE SLNOCASE");
    case adCurrency: return QStringLiteral("CURRENCY");
    case adDate: case adDBDate: case adDBTimeStamp: return QStringLiteral("DATETIME");
    case adBoolean: return QStringLiteral("BIT");
    case adUnsignedTinyInt: case adTinyInt: return QStringLiteral("BYTE");
    case adSmallInt: return QStringLiteral("SMALLINT");
    case adInteger: case adBigInt:
        return autoIncrement ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("INTEGER");
    case adSingle: return QStringLiteral("SINGLE");
    default: return QStringLiteral("DOUBLE");
    }
}

vb::Variant readSqliteValue(sqlite3_stmt *stmt, int i, int adoType)
{
    sqlite3_value *v = sqlite3_column_value(stmt, i);
    return readSqliteCell(v, adoType, sqlite3_value_type(v));
}

vb::Variant readSqliteCell(sqlite3_value *v, int adoType, int ct)
{
    if (ct == SQLITE_NULL)
        return vb::Variant::null();
    switch (adoType) {
    case adVarWChar: case adLongVarWChar: case adChar: case adWChar: case adVarChar: case adLongVarChar:
        if (ct == SQLITE_TEXT)
            return vb::Variant(valueText(v));
        if (ct == SQLITE_INTEGER)
            return vb::Variant(QString::number(sqlite3_value_int64(v)));
        if (ct == SQLITE_FLOAT)
            return vb::Variant(QString::number(sqlite3_value_double(v), 'g', 15));
        return nativeValue(v, ct);
    case adCurrency:
        if (ct == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (std::llabs(n) < 922337203685477LL)
                return vb::Variant(vb::Currency::fromRaw(n * 10000));
            return vb::Variant(static_cast<double>(n));
        }
        if (ct == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (std::isfinite(d) && std::fabs(d) < 922337203685477.0)
                return vb::Variant(vb::Currency::fromDouble(d));
            return vb::Variant(d);
        }
        if (ct == SQLITE_TEXT) {
            bool ok = false;
            const double d = valueText(v).trimmed().toDouble(&ok);
            if (ok && std::fabs(d) < 922337203685477.0)
                return vb::Variant(vb::Currency::fromDouble(d));
        }
        return nativeValue(v, ct);
    case adDate: case adDBDate: case adDBTimeStamp:
        if (ct == SQLITE_TEXT) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
            if (const auto d = fastIsoDate(p, sqlite3_value_bytes(v)))
                return vb::Variant(*d);
            const QString s = valueText(v);
            if (const auto d = vb::fromIsoText(s))
                return vb::Variant(*d);
            return vb::Variant(s);
        }
        if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
            return vb::Variant(vb::Date{sqlite3_value_double(v)});
        return nativeValue(v, ct);
    case adBoolean:
        if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
            return vb::Variant(sqlite3_value_double(v) != 0.0);
        if (ct == SQLITE_TEXT) {
            const QString s = valueText(v).trimmed().toUpper();
            if (s == QLatin1String("TRUE") || s == QLatin1String("-1") || s == QLatin1String("1"))
                return vb::Variant(true);
            if (s == QLatin1String("FALSE") || s == QLatin1String("0"))
                return vb::Variant(false);
        }
        return nativeValue(v, ct);
    case adSmallInt: case adUnsignedTinyInt: case adTinyInt:
        if (ct == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (n >= -32768 && n <= 32767)
                return vb::Variant::integer(static_cast<int16_t>(n));
        }
        return nativeValue(v, ct);
    case adInteger:
        return nativeValue(v, ct);
    case adSingle: case adDouble: case adBigInt:
        if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
            return vb::Variant(sqlite3_value_double(v));
        if (ct == SQLITE_TEXT) {
            bool ok = false;
            const double d = valueText(v).trimmed().toDouble(&ok);
            if (ok)
                return vb::Variant(d);
        }
        return nativeValue(v, ct);
    default:
        return nativeValue(v, ct);
    }
}

void bindSqliteValue(sqlite3_stmt *stmt, int index, const vb::Variant &value, int adoType)
{
    switch (value.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
    case vb::VarType::Object:
        sqlite3_bind_null(stmt, index);
        return;
    case vb::VarType::Boolean:
        sqlite3_bind_int64(stmt, index, value.boolValue() ? -1 : 0);
        return;
    case vb::VarType::Integer:
    case vb::VarType::Long:
        sqlite3_bind_int64(stmt, index, value.intValue());
        return;
    case vb::VarType::Double:
        sqlite3_bind_double(stmt, index, value.doubleValue());
        return;
    case vb::VarType::Currency: {
        const int64_t raw = value.currencyValue().raw;
        if (raw % 10000 == 0)
            sqlite3_bind_int64(stmt, index, raw / 10000);
        else
            sqlite3_bind_double(stmt, index, static_cast<double>(raw) / 10000.0);
        return;
    }
    case vb::VarType::Date: {
        if (adoType == adDouble || adoType == adSingle) {
            sqlite3_bind_double(stmt, index, value.dateValue().serial);
            return;
        }
        const QByteArray t = vb::toIsoText(value.dateValue()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        return;
    }
    case vb::VarType::String: {
        const QByteArray t = value.stringValue().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        return;
    }
    }
    sqlite3_bind_null(stmt, index);
}

void SqliteBackend::describeColumns(sqlite3_stmt *stmt, bool withRowidFirst, const TranslatedSql *translated,
                                    RowData &data, std::vector<int> &types)
{
    const int n = sqlite3_column_count(stmt);
    data.columns.resize(n);
    types.assign(n, -1);
    for (int i = 0; i < n; ++i) {
        ColumnDef &c = data.columns[i];
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char *decl = sqlite3_column_decltype(stmt, i);
        if (decl) {
            const auto [type, size] = adoTypeOfDeclared(QString::fromUtf8(decl));
            types[i] = type;
            c.definedSize = size;
        }
        const char *table = sqlite3_column_table_name(stmt, i);
        const char *origin = sqlite3_column_origin_name(stmt, i);
        const char *schema = sqlite3_column_database_name(stmt, i);
        if (withRowidFirst && i == 0) {
            c.hidden = true;
            c.key = true;
            c.type = adInteger;
            types[i] = adInteger;
            c.definedSize = 4;
            const char *t0 = table;
            if (!t0) { // rowid carries no origin: take the table of the next column
                for (int j = 1; j < n && !t0; ++j) {
                    t0 = sqlite3_column_table_name(stmt, j);
                    schema = sqlite3_column_database_name(stmt, j);
                }
            }
            c.baseTable = t0 ? QString::fromUtf8(t0) : QString();
            c.baseSchema = schema ? QString::fromUtf8(schema) : QString();
            c.baseColumn = QStringLiteral("rowid");
            continue;
        }
        if (!decl && translated)
            types[i] = hintedType(*translated, c.name, i);
        if (types[i] >= 0 && !decl)
            c.definedSize = 8;
        if (table && origin) {
            c.baseTable = QString::fromUtf8(table);
            c.baseColumn = QString::fromUtf8(origin);
            c.baseSchema = schema ? QString::fromUtf8(schema) : QStringLiteral("main");
            const char *dt = nullptr, *coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db_, schema, table, origin, &dt, &coll, &notNull, &pk, &autoinc) == SQLITE_OK) {
                c.key = pk != 0;
                c.autoIncrement = autoinc != 0;
                c.nullable = notNull == 0;
            }
        }
    }
}

// A computed value of a result row that no number of its column holds: an amount of money past
// the range of money (a SUM of a currency column), or a floating value that is no longer finite
// (a SUM of a double column past the largest double). Refused by its column and the group's key
// (the row's other values that are no such computed amounts), never read as another number.
void sqliteimpl::refuseUnheldComputed(sqlite3_stmt *stmt, const std::vector<ColumnDef> &columns,
                                      const std::vector<char> &computed)
{
    const int n = int(computed.size());
    auto amount = [&](int k) {
        if (computed[k] == kComputedMoney)
            return true;
        return computed[k] == kComputedOther && sqlite3_column_type(stmt, k) == SQLITE_FLOAT;
    };
    for (int i = 0; i < n; ++i) {
        if (!computed[i])
            continue;
        sqlite3_value *v = sqlite3_column_value(stmt, i);
        const int ct = sqlite3_value_type(v);
        bool held = true;
        if (computed[i] == kComputedMoney) {
            if (ct == SQLITE_INTEGER)
                held = std::llabs(sqlite3_value_int64(v)) <= 922337203685477LL;
            else if (ct == SQLITE_FLOAT)
                held = std::fabs(static_cast<long double>(sqlite3_value_double(v))) <= sumLimit(adCurrency);
        } else if (ct == SQLITE_FLOAT) {
            held = std::isfinite(sqlite3_value_double(v));
        }
        if (held)
            continue;
        QStringList key;
        for (int k = 0; k < n; ++k) {
            if (k == i || amount(k) || columns[size_t(k)].hidden)
                continue;
            sqlite3_value *kv = sqlite3_column_value(stmt, k);
            if (sqlite3_value_type(kv) != SQLITE_NULL)
                key << valueText(kv).trimmed();
        }
        throw SumNotHeld(columns[size_t(i)].name, {key.isEmpty() ? QStringLiteral("vse") : key.join(QLatin1Char('/'))});
    }
}

RowData SqliteBackend::readResult(sqlite3_stmt *stmt, const QString &sql, bool withRowidFirst,
                                  const TranslatedSql *translated)
{
    RowData data;
    std::vector<int> types;
    describeColumns(stmt, withRowidFirst, translated, data, types);
    const int n = static_cast<int>(types.size());
    // Codes (accounts, cost centres) and names joined to the rows (an article's, a partner's)
    // repeat from row to row: such a column shares one string per distinct value, which saves
    // an allocation per cell and the memory it takes. A code of up to seven bytes is looked up
    // by a number made of its bytes and its length. Computed texts (a name looked up per row, a
    // document's key) have no declared length and are shared the same way. The table of a
    // column's values is bounded by the memory it saves, not by a count of them: it takes at most
    // what the values found in it saved, and an eighth of what the texts read would take kept each
    // on its own (at least a megabyte), so that a column of as many distinct values as the firm has
    // partners or articles, read in any order, grows its table as the values found in it pay for
    // it, and a column that finds too few never takes much more than keeping every text apart.
    // Where fewer than one in 64 of a column's texts since it (re)started were found (descriptions,
    // document numbers), it stops looking them up (a value equal to the one of the row before
    // shares that row's string) until it has read as many texts again (the names of an opening
    // entry, repeated by the postings after it): what it holds by then decides. In the long texts
    // only the row before is looked at.
    // The texts are kept by the cells' store; the tables below point into it.
    std::vector<QHash<SharedText, const vb::Variant *>> shared(n);
    // The keys' bytes, kept in blocks of their own rather than one allocation each.
    std::vector<std::unique_ptr<char[]>> keyBlocks;
    size_t keyBlockLeft = 0;
    char *keyBlockAt = nullptr;
    const auto keepKey = [&](const char *p, int len) {
        constexpr size_t kKeyBlock = 64 * 1024;
        if (size_t(len) > keyBlockLeft) {
            const size_t size = std::max(kKeyBlock, size_t(len));
            keyBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            keyBlockAt = keyBlocks.back().get();
            keyBlockLeft = size;
        }
        std::memcpy(keyBlockAt, p, size_t(len));
        const QByteArrayView key(keyBlockAt, len);
        keyBlockAt += len;
        keyBlockLeft -= size_t(len);
        return key;
    };
    std::vector<QHash<quint64, const vb::Variant *>> sharedShort(n);
    enum : char { kNever, kSharing, kPaused };
    std::vector<char> sharing(n, kNever);
    std::vector<char> text(n, 0); // a text cell reads as the string of its bytes
    for (int i = 0; i < n; ++i) {
        switch (types[i]) {
        case -1: case adVarWChar: case adLongVarWChar: case adChar: case adWChar: case adVarChar: case adLongVarChar:
            text[i] = 1;
            break;
        default: break;
        }
        sharing[i] = types[i] == adVarWChar || types[i] < 0 ? kSharing : kNever;
    }
    // The text of a column's row before: the length and hash of its bytes, and its value (whose
    // text tells when the hashes are equal). No copy of the bytes is kept: copying every text of a
    // column of ever new ones was a large part of reading it. A short code's "hash" is its bytes
    // (byKey), which tell the text alone.
    struct Previous {
        size_t hash = 0;
        int size = -1;
        const vb::Variant *value = nullptr;
        bool byKey = false;
    };
    std::vector<Previous> previous(n);
    // What a value's entry takes in a column's table (its key's bytes and the hash's node), what
    // a text takes kept on its own (the string and the value kept for it), in bytes.
    constexpr qint64 kEntryBytes = 64;
    constexpr qint64 kShortEntryBytes = 32;
    constexpr qint64 kStringBytes = 56;
    // A column's table takes at most what the values found in it saved, and this part of what the
    // column's texts read so far would take kept each on its own, or this much.
    constexpr qint64 kAllowedBytes = 1 << 20;
    constexpr qint64 kAllowedPartOfTexts = 8;
    // Once its table has reached that megabyte, a column that found fewer than one value in
    // kFoundAtLeastOneIn among this many new values since it (re)started stops looking up.
    constexpr int kTriedShared = 1024;
    constexpr qint64 kFoundAtLeastOneIn = 64;
    std::vector<qint64> read(n, 0);        // the texts of a sharing column read so far
    std::vector<qint64> triedFrom(n, 0);   // the texts read when sharing (re)started
    std::vector<qint64> newSince(n, 0);    // the values new to the table since then
    std::vector<qint64> foundSince(n, 0);  // the values found in it since then
    std::vector<qint64> retryAt(n, 0);     // a paused column shares again from this many texts read
    std::vector<qint64> tableBytes(n, 0);  // what a column's table takes
    std::vector<qint64> textBytes(n, 0);   // what its texts read would take kept each on its own
    std::vector<qint64> savedBytes(n, 0);  // what the values found in the table saved
    const auto found = [&](int i, int len) {
        savedBytes[size_t(i)] += kStringBytes + 2 * qint64(len);
        ++foundSince[size_t(i)];
    };
    // Whether the new value of column i, of `len` bytes, goes into the table.
    const auto keepsSharing = [&](int i, int len) {
        const size_t c = size_t(i);
        ++newSince[c];
        const qint64 entry = (len < 8 ? kShortEntryBytes : kEntryBytes + len);
        const bool kept =
            tableBytes[c] + entry <= savedBytes[c] + std::max(kAllowedBytes, textBytes[c] / kAllowedPartOfTexts);
        if (kept)
            tableBytes[c] += entry;
        if (tableBytes[c] + entry > kAllowedBytes && newSince[c] >= kTriedShared &&
            foundSince[c] * kFoundAtLeastOneIn < read[c] - triedFrom[c]) {
            sharing[c] = kPaused;
            retryAt[c] = read[c] * 2;
        }
        return kept;
    };
    // A computed amount that its column cannot hold (a SUM of money past the range of money, a
    // floating sum past the doubles) is refused by its column and the group's key.
    std::vector<char> computed(n, kNotComputed);
    bool anyComputed = false;
    for (int i = 0; i < n; ++i) {
        if (data.columns[size_t(i)].hidden || sqlite3_column_decltype(stmt, i))
            continue;
        computed[i] = types[i] == adCurrency ? kComputedMoney : kComputedOther;
        anyComputed = true;
    }
    int rc;
    size_t rows = 0;
    CellStore &cells = data.cells;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (anyComputed)
            refuseUnheldComputed(stmt, data.columns, computed);
        for (int i = 0; i < n; ++i) {
            sqlite3_value *v = sqlite3_column_value(stmt, i);
            const int ct = sqlite3_value_type(v);
            if (text[i] && ct == SQLITE_TEXT) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                textBytes[size_t(i)] += kStringBytes + 2 * qint64(len);
                if (sharing[i] == kPaused && ++read[size_t(i)] >= retryAt[size_t(i)]) {
                    sharing[i] = kSharing;
                    triedFrom[size_t(i)] = read[size_t(i)];
                    newSince[size_t(i)] = 0;
                    foundSince[size_t(i)] = 0;
                }
                if (sharing[i] != kSharing) {
                    Previous &prev = previous[i];
                    const size_t hash = textHash(QByteArrayView(p, len));
                    if (!prev.value || prev.size != len || prev.hash != hash) {
                        prev = {hash, len, cells.keepText(QString::fromUtf8(p, len))};
                    } else {
                        const QString s = QString::fromUtf8(p, len);
                        if (s != prev.value->stringValue())
                            prev = {hash, len, cells.keepText(s)};
                    }
                    cells.pushText(prev.value);
                    continue;
                }
                ++read[size_t(i)];
                if (len < 8) {
                    quint64 key = quint64(len) << 56;
                    for (int k = 0; k < len; ++k)
                        key |= quint64(static_cast<unsigned char>(p[k])) << (8 * k);
                    auto it = sharedShort[i].constFind(key);
                    if (it != sharedShort[i].constEnd()) {
                        found(i, len);
                        cells.pushText(it.value());
                        continue;
                    }
                    // A value its table has no room for still shares the string of an equal one
                    // just before it (the key is the bytes themselves).
                    Previous &prev = previous[i];
                    if (prev.value && prev.byKey && prev.size == len && prev.hash == size_t(key)) {
                        cells.pushText(prev.value);
                        continue;
                    }
                    const vb::Variant *value = cells.keepText(QString::fromUtf8(p, len));
                    if (keepsSharing(i, len))
                        sharedShort[i].insert(key, value);
                    prev = {size_t(key), len, value, true};
                    cells.pushText(value);
                    continue;
                }
                const size_t hash = textHash(QByteArrayView(p, len));
                auto it = shared[i].constFind(SharedText{QByteArrayView(p, len), hash});
                if (it == shared[i].constEnd()) {
                    const QString text = QString::fromUtf8(p, len);
                    Previous &prev = previous[i];
                    if (prev.value && prev.size == len && prev.hash == hash && text == prev.value->stringValue()) {
                        cells.pushText(prev.value);
                        continue;
                    }
                    const vb::Variant *value = cells.keepText(text);
                    if (keepsSharing(i, len))
                        shared[i].insert(SharedText{keepKey(p, len), hash}, value);
                    prev = {hash, len, value};
                    cells.pushText(value);
                } else {
                    found(i, len);
                    cells.pushText(it.value());
                }
                continue;
            }
            if (types[i] == kDateByValue && ct == SQLITE_TEXT) {
                // A value that may be a date or not: its stored form tells.
                if (auto d = sqliteext::parseIsoDate(sqlite3_value_text(v), sqlite3_value_bytes(v))) {
                    cells.push_back(vb::Variant(*d));
                    continue;
                }
            }
            cells.push_back(types[i] < 0 ? nativeValue(v, ct) : readSqliteCell(v, types[i], ct));
        }
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource, sql);
    rows = data.rowCount();
    for (int i = 0; i < n; ++i) {
        ColumnDef &c = data.columns[i];
        if (c.hidden)
            continue;
        if (types[i] >= 0) {
            c.type = types[i];
            continue;
        }
        c.type = adVarWChar;
        for (size_t r = 0; r < rows; ++r) {
            const size_t cell = r * size_t(n) + size_t(i);
            if (cells.typeAt(cell) != vb::VarType::Null) {
                c.type = adoTypeOfValue(cells.value(cell));
                break;
            }
        }
        c.definedSize = definedSizeOf(c.type);
    }
    return data;
}

// The type of an expression column from what the translation knows of it (-1: none known).
int SqliteBackend::hintedType(const TranslatedSql &t, const QString &column, int index)
{
    for (const TranslatedSql::ResultHint &h : t.resultHints) {
        if (h.column.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (h.valueType == 'D')
            return adDate;
        if (h.valueType == 'C')
            return adCurrency;
        if (h.valueType == 'V')
            return kDateByValue;
        if (h.aggregate.isEmpty() || t.probeSql.isEmpty())
            return -1;
        // The aggregate's argument, at the same place of the same SELECT, has a declared type
        // when it is a column; the probe is prepared, never run.
        const QByteArray text = t.probeSql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return -1;
        }
        Stmt probe(raw);
        if (index >= sqlite3_column_count(probe) ||
            QString::fromUtf8(sqlite3_column_name(probe, index)).compare(column, Qt::CaseInsensitive) != 0)
            return -1;
        const char *decl = sqlite3_column_decltype(probe, index);
        if (!decl)
            return -1;
        const int type = adoTypeOfDeclared(QString::fromUtf8(decl)).first;
        if (type == adCurrency)
            return adCurrency;
        if (type == adDate && h.aggregate != QLatin1String("SUM"))
            return adDate;
        return -1;
    }
    return -1;
}

} // namespace db
