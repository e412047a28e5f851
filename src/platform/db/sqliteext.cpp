// Registration of the SQLite extensions, the value helpers they share and the NOCASE collation.
#include "platform/db/sqliteext.h"

#include "platform/db/sqliteext_internal.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

#include <QDate>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstring>
#include <limits>

namespace db {

namespace sqliteext {

namespace {

constexpr qint64 kJulianDayOfSerialZero = 2415019; // 30.12.1899

int digit(unsigned char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }

bool readNumber(const unsigned char *t, int at, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        int d = digit(t[at + i]);
        if (d < 0)
            return false;
        value = value * 10 + d;
    }
    return true;
}

} // namespace

std::optional<vb::Date> parseIsoDate(const unsigned char *t, int bytes)
{
    if (!t || bytes < 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    int y, m, d;
    if (!readNumber(t, 0, 4, y) || !readNumber(t, 5, 2, m) || !readNumber(t, 8, 2, d))
        return std::nullopt;
    QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    double serial = static_cast<double>(date.toJulianDay() - kJulianDayOfSerialZero);
    if (bytes == 10)
        return vb::Date{serial};
    // A time: " HH:MM", " HH:MM:SS" or with fractions of a second.
    if (bytes < 16 || (t[10] != ' ' && t[10] != 'T') || t[13] != ':')
        return std::nullopt;
    int h, n, s = 0;
    if (!readNumber(t, 11, 2, h) || !readNumber(t, 14, 2, n) || h > 23 || n > 59)
        return std::nullopt;
    int at = 16;
    double fraction = 0;
    if (bytes > 16) {
        if (t[16] != ':' || bytes < 19 || !readNumber(t, 17, 2, s) || s > 59)
            return std::nullopt;
        at = 19;
        if (bytes > 19) {
            if (t[19] != '.')
                return std::nullopt;
            double scale = 0.1;
            for (at = 20; at < bytes; ++at) {
                int dd = digit(t[at]);
                if (dd < 0)
                    return std::nullopt;
                fraction += dd * scale;
                scale /= 10;
            }
        }
    }
    if (at != bytes && bytes > 19)
        return std::nullopt;
    double time = (h * 3600 + n * 60 + s + fraction) / 86400.0;
    // Before 30.12.1899 the serial is negative while the time still counts forward.
    return vb::Date{serial >= 0 ? serial + time : serial - time};
}

int formatIsoDate(vb::Date date, char *out)
{
    double whole = std::trunc(date.serial);
    double fraction = std::fabs(date.serial - whole);
    long long seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) { // rounding carried into the next day (later also before 1900)
        seconds -= 86400;
        whole += 1;
    }
    QDate day = QDate::fromJulianDay(static_cast<qint64>(whole) + kJulianDayOfSerialZero);
    if (seconds == 0)
        return std::snprintf(out, 20, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return std::snprintf(out, 20, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(), day.day(),
                         int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

int utf16Length(const unsigned char *t, int bytes)
{
    int n = 0;
    for (int i = 0; i < bytes; ++i) {
        unsigned char c = t[i];
        if ((c & 0xC0) != 0x80)
            n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

int byteOffsetOfUnit(const unsigned char *t, int bytes, int units)
{
    int i = 0;
    while (i < bytes && units > 0) {
        unsigned char c = t[i];
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units -= (len == 4) ? 2 : 1;
        i += len;
    }
    return i < bytes ? i : bytes;
}

char32_t decodeUtf8(const unsigned char *t, int bytes, int &pos)
{
    unsigned char c = t[pos++];
    if (c < 0x80)
        return c;
    int extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && pos < bytes; ++k)
        cp = (cp << 6) | (t[pos++] & 0x3F);
    return cp;
}

vb::Variant toVariant(sqlite3_value *value, bool datesFromIso)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return vb::Variant::null();
    case SQLITE_INTEGER: {
        sqlite3_int64 i = sqlite3_value_int64(value);
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
            return vb::Variant::lng(static_cast<int32_t>(i));
        return vb::Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT:
        return vb::Variant(sqlite3_value_double(value));
    default: {
        const unsigned char *t = sqlite3_value_text(value);
        int bytes = sqlite3_value_bytes(value);
        if (datesFromIso) {
            if (auto d = parseIsoDate(t, bytes))
                return vb::Variant(*d);
        }
        return vb::Variant(QString::fromUtf8(reinterpret_cast<const char *>(t), bytes));
    }
    }
}

void setTextResult(sqlite3_context *ctx, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void setDateResult(sqlite3_context *ctx, vb::Date date)
{
    char buffer[32];
    int n = formatIsoDate(date, buffer);
    sqlite3_result_text(ctx, buffer, n, SQLITE_TRANSIENT);
}

void setResult(sqlite3_context *ctx, const vb::Variant &value)
{
    switch (value.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
    case vb::VarType::Object:
        sqlite3_result_null(ctx);
        break;
    case vb::VarType::Boolean:
        sqlite3_result_int(ctx, value.boolValue() ? -1 : 0);
        break;
    case vb::VarType::Integer:
    case vb::VarType::Long:
        sqlite3_result_int64(ctx, value.intValue());
        break;
    case vb::VarType::Double:
        sqlite3_result_double(ctx, value.doubleValue());
        break;
    case vb::VarType::Currency: {
        int64_t raw = value.currencyValue().raw;
        if (raw % 10000 == 0)
            sqlite3_result_int64(ctx, raw / 10000);
        else
            sqlite3_result_double(ctx, static_cast<double>(raw) / 10000.0);
        break;
    }
    case vb::VarType::Date:
        setDateResult(ctx, value.dateValue());
        break;
    case vb::VarType::String:
        setTextResult(ctx, value.stringValue());
        break;
    }
}

// ---- collation ------------------------------------------------------------------------------

namespace {

using Utf16Buffer = QVarLengthArray<char16_t, 256>;

void toUtf16(const unsigned char *t, int bytes, Utf16Buffer &out)
{
    out.clear();
    int pos = 0;
    while (pos < bytes) {
        unsigned char c = t[pos];
        if (c < 0x80) { // plain ASCII runs are the common case
            out.append(char16_t(c));
            ++pos;
            continue;
        }
        char32_t cp = decodeUtf8(t, bytes, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.append(char16_t(0xD800 + (cp >> 10)));
            out.append(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.append(char16_t(cp));
        }
    }
}

// The order of the ASCII digits and letters under the text compare, learnt from it once, so
// that codes (the usual keys) compare without decoding: letters that differ only in case are
// equal, and two different digits or letters are ordered by their rank.
struct AsciiRanks {
    bool usable = false;
    unsigned char rank[128] = {};
};

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const AsciiRanks &asciiRanks()
{
    static const AsciiRanks ranks = [] {
        AsciiRanks r;
        std::vector<char16_t> chars;
        for (char16_t c = '0'; c <= '9'; ++c)
            chars.push_back(c);
        for (char16_t c = 'A'; c <= 'Z'; ++c)
            chars.push_back(c);
        auto cmp = [](char16_t x, char16_t y) { return vb::textCompare(QStringView(&x, 1), QStringView(&y, 1)); };
        std::sort(chars.begin(), chars.end(), [&](char16_t x, char16_t y) { return cmp(x, y) < 0; });
        for (size_t i = 0; i + 1 < chars.size(); ++i)
            if (cmp(chars[i], chars[i + 1]) >= 0)
                return r; // two of them compare equal: no shortcut
        for (size_t i = 0; i < chars.size(); ++i) {
            r.rank[chars[i]] = static_cast<unsigned char>(i + 1);
            if (chars[i] >= 'A' && chars[i] <= 'Z') {
                char16_t lower = char16_t(chars[i] + 32);
                if (cmp(chars[i], lower) != 0)
                    return AsciiRanks{};
                r.rank[lower] = static_cast<unsigned char>(i + 1);
            }
        }
        r.usable = true;
        return r;
    }();
    return ranks;
}

// Jet's text order under Slovenian settings, the same order as VB's text compare.
int slovenianNocase(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    const AsciiRanks &ranks = asciiRanks();
    if (ranks.usable) {
        const int n = std::min(lengthA, lengthB);
        int i = 0;
        for (;;) {
            while (i < n && pa[i] == pb[i])
                ++i;
            if (i == n) {
                if (lengthA == lengthB)
                    return 0;
                return lengthA < lengthB ? -1 : 1;
            }
            if (!isAsciiAlnum(pa[i]) || !isAsciiAlnum(pb[i]))
                break; // anything else: the full compare below
            unsigned char ra = ranks.rank[pa[i]], rb = ranks.rank[pb[i]];
            if (ra != rb)
                return ra < rb ? -1 : 1;
            ++i;
        }
    } else if (lengthA == lengthB && std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0) {
        return 0;
    }
    Utf16Buffer ua, ub;
    toUtf16(static_cast<const unsigned char *>(a), lengthA, ua);
    toUtf16(static_cast<const unsigned char *>(b), lengthB, ub);
    int c = vb::textCompare(QStringView(ua.constData(), ua.size()), QStringView(ub.constData(), ub.size()));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

void registerCollation(sqlite3 *handle)
{
    sqlite3_create_collation_v2(handle, "NOCASE", SQLITE_UTF8, nullptr, &slovenianNocase, nullptr);
}

} // namespace sqliteext

void registerSqliteExtensions(sqlite3 *handle)
{
    if (!handle)
        return;
    sqliteext::registerCollation(handle);
    sqliteext::registerLike(handle);
    sqliteext::registerFunctions(handle);
    sqliteext::registerAggregates(handle);
}

} // namespace db
