// Registration of the SQLite extensions, the value helpers they share and the
// SLNOCASE collation.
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

// The order of the ASCII characters under the text compare, learnt from it once, so that texts
// of ASCII characters (codes, names without accents, blanks and punctuation: the usual keys)
// compare byte by byte without decoding: letters that differ only in case share a rank, and two
// characters of different ranks are ordered by their rank whatever follows them.
struct AsciiRanks {
    bool usable = false;
    unsigned char rank[128] = {};
};

[[gnu::noinline]] AsciiRanks learnAsciiRanks()
{
    AsciiRanks r;
    auto cmp = [](QStringView x, QStringView y) { return vb::textCompare(x, y); };
    auto one = [&](char16_t x, char16_t y) { return cmp(QStringView(&x, 1), QStringView(&y, 1)); };
    std::vector<char16_t> chars;
    for (char16_t c = 0; c < 128; ++c)
        chars.push_back(c);
    std::stable_sort(chars.begin(), chars.end(), [&](char16_t x, char16_t y) { return one(x, y) < 0; });
    int rank = 1;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i > 0 && one(chars[i - 1], chars[i]) != 0)
            ++rank;
        r.rank[chars[i]] = static_cast<unsigned char>(rank);
    }
    // The rank must decide: the first differing character orders two texts even when the
    // rest would order them the other way, and characters of one rank are equal in any text.
    const char16_t lowest = chars.front(), highest = chars.back();
    for (char16_t x = 0; x < 128; ++x) {
        for (char16_t y = 0; y < 128; ++y) {
            const char16_t a[2] = {x, highest}, b[2] = {y, lowest};
            const int c = cmp(QStringView(a, 2), QStringView(b, 2));
            const bool fits = r.rank[x] < r.rank[y]    ? c < 0
                              : r.rank[x] == r.rank[y] ? c == cmp(QStringView(&highest, 1), QStringView(&lowest, 1))
                                                       : c > 0;
            if (!fits)
                return AsciiRanks{};
        }
    }
    r.usable = true;
    return r;
}

const AsciiRanks &asciiRanks()
{
    static const AsciiRanks ranks = learnAsciiRanks();
    return ranks;
}

// The full compare: both texts decoded and compared as VB compares them. Kept out of line, so
// that the byte compare does not set up its buffers on every call.
[[gnu::noinline]] int fullNocase(const unsigned char *a, int lengthA, const unsigned char *b, int lengthB)
{
    Utf16Buffer ua, ub;
    toUtf16(a, lengthA, ua);
    toUtf16(b, lengthB, ub);
    int c = vb::textCompare(QStringView(ua.constData(), ua.size()), QStringView(ub.constData(), ub.size()));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Jet's text order under Slovenian settings, the same order as VB's text compare.
int slovenianNocase(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    const AsciiRanks &ranks = asciiRanks();
    if (!ranks.usable) {
        if (lengthA == lengthB && std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0)
            return 0;
        return fullNocase(pa, lengthA, pb, lengthB);
    }
    // Bytes equal in both texts are equal characters at the same place; at the first ASCII
    // characters that differ their ranks decide.
    const int n = std::min(lengthA, lengthB);
    for (int i = 0; i < n; ++i) {
        const unsigned char x = pa[i], y = pb[i];
        if (x == y)
            continue;
        if ((x | y) >= 0x80) {
            // Not ASCII: from the start of the characters that differ the rest is compared in
            // full. The equal part before them (ending with an ASCII character) decides nothing
            // and is as long in both, so the rest orders the texts as the whole would.
            int from = i;
            while (from > 0 && pa[from - 1] >= 0x80)
                --from;
            return fullNocase(pa + from, lengthA - from, pb + from, lengthB - from);
        }
        const unsigned char rx = ranks.rank[x], ry = ranks.rank[y];
        if (rx != ry)
            return rx < ry ? -1 : 1;
    }
    // One text is the start of the other (with nothing but case between them): the longer sorts
    // after.
    if (lengthA == lengthB)
        return 0;
    return lengthA < lengthB ? -1 : 1;
}

} // namespace

void registerCollation(sqlite3 *handle)
{
    sqlite3_create_collation_v2(handle, kTextOrder, SQLITE_UTF8, nullptr, &slovenianNocase, nullptr);
}

void registerFormerCollation(sqlite3 *handle)
{
    sqlite3_create_collation_v2(handle, "NOCASE", SQLITE_UTF8, nullptr, &slovenianNocase, nullptr);
}

namespace {

int textOrderEntry(sqlite3 *handle, char **, const sqlite3_api_routines *)
{
    registerCollation(handle);
    return SQLITE_OK;
}

// Every handle of the process, whoever opens it, knows the order its files' indexes are in.
[[maybe_unused]] const bool textOrderEverywhere = [] {
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&textOrderEntry)) == SQLITE_OK;
}();

} // namespace

} // namespace sqliteext

TextOrderCompare textOrderCompare()
{
    return &sqliteext::slovenianNocase;
}

void registerTextOrder(sqlite3 *handle)
{
    if (handle)
        sqliteext::registerCollation(handle);
}

void registerFormerTextOrder(sqlite3 *handle)
{
    if (handle)
        sqliteext::registerFormerCollation(handle);
}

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
