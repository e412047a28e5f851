#pragma once
// Helpers shared by the SQLite extension files: moving values between SQLite and vb::Variant,
// reading UTF-8 texts without allocating, and the registration entry points of each file.
#include "platform/vb/variant.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace db::sqliteext {

// The value as VB sees it: NULL → Null, INTEGER → Long (Double beyond 32 bits), REAL → Double,
// TEXT → String. With `datesFromIso`, a text in the stored date form ("YYYY-MM-DD" with an
// optional time) becomes a Date, as Jet hands a date column to its functions.
vb::Variant toVariant(sqlite3_value *value, bool datesFromIso = false);

// Sets a Variant as the function result: Null/Empty → NULL, Boolean → -1/0, Long/Integer →
// INTEGER, Double → REAL, Currency → REAL (or INTEGER when whole), Date → ISO text, String → TEXT.
void setResult(sqlite3_context *ctx, const vb::Variant &value);
void setDateResult(sqlite3_context *ctx, vb::Date date);
void setTextResult(sqlite3_context *ctx, const QString &text);

// Reads a stored date ("YYYY-MM-DD[ HH:MM[:SS]]", also with "T") straight from UTF-8 bytes.
std::optional<vb::Date> parseIsoDate(const unsigned char *text, int bytes);
// Writes a date in the stored form; returns the number of bytes written (at most 19).
int formatIsoDate(vb::Date date, char *out);

// The number of UTF-16 code units a UTF-8 text holds (VB counts those as characters).
int utf16Length(const unsigned char *text, int bytes);
// Byte offset of the UTF-16 unit `units` (clamped to the end) in a UTF-8 text.
int byteOffsetOfUnit(const unsigned char *text, int bytes, int units);
// Decodes one code point; advances `pos`.
char32_t decodeUtf8(const unsigned char *text, int bytes, int &pos);

// Jet's LIKE of `text` (UTF-8) against `pattern` (UTF-8, no escape character), as the LIKE
// operator matches: the walk it takes for the pattern (a pattern without a run before its end
// is matched over its lead only), or the walk that serves every pattern. Both give one answer.
enum class LikeWalk { Usual, InFull };
bool likeMatches(const QByteArray &pattern, const QByteArray &text, LikeWalk walk);

// Registration of each group of extensions on a handle (called by registerSqliteExtensions).
void registerCollation(sqlite3 *handle);
void registerFormerCollation(sqlite3 *handle);
void registerLike(sqlite3 *handle);
void registerFunctions(sqlite3 *handle);
void registerAggregates(sqlite3 *handle);

} // namespace db::sqliteext
