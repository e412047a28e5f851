#pragma once
// Raising the layer's errors: vb::Error with a number, the raising object as source, a
// Slovenian description and the engine's own message as detail.
#include "platform/db/ado.h"
#include "platform/vb/error.h"

#include <QString>

struct sqlite3;

namespace db {

// Error numbers the layer gives its own faults (besides adoerr).
namespace dberr {
constexpr long FileNotFound = 3024;        // database file not found
constexpr long NotDatabase = 3343;         // unrecognised database format (a Jet file, a corrupt file)
constexpr long InUseExclusive = 3356;      // opened exclusively by another connection
constexpr long Locked = 3218;              // currently locked
constexpr long DuplicateKey = 3022;        // a unique index or key refuses the value
constexpr long NullNotAllowed = 3314;      // a required field holds Null
constexpr long FieldTooSmall = 3163;       // a text too long for its field
constexpr long RowNotFound = -2147217864;  // the row to update is no longer there
constexpr long SyntaxError = -2147217900;  // SQL the engine cannot read
constexpr long UnknownTable = -2147217865; // no such table or query
constexpr long UnknownColumn = -2147217904;// no such field
constexpr long Timeout = -2147217871;      // the command timed out
constexpr long DatabaseMoved = 3051;       // the file was replaced under the connection
constexpr long ReadOnly = 3027;            // the database or its folder is read-only
constexpr long CannotLock = 3050;          // the lock file beside the database cannot be locked
constexpr long NotPermitted = 3033;        // the session's user may not write this row (writerule.h)
} // namespace dberr

[[noreturn]] void raiseError(long number, const QString &source, const QString &description,
                             const QString &detail = {});

// Raises the error of the last failed call on `handle` (result code `rc`), worded for the user,
// with the engine's message and `sql` as detail.
[[noreturn]] void raiseSqliteError(sqlite3 *handle, int rc, const QString &source,
                                   const QString &sql = {});

} // namespace db
