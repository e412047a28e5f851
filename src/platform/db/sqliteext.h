#pragma once
// The SQLite extensions that make SQLite behave like the Jet engine under Slovenian settings:
// the NOCASE collation (case-insensitive, Slovenian alphabet), the VB/Jet functions that the
// Jet SQL translator emits, exact money aggregates and Jet's LIKE.
struct sqlite3;

namespace db {

// Registers every extension on a raw SQLite handle. Call it on each handle that is opened,
// before any index is built or used, so that every index is ordered by the same collation.
void registerSqliteExtensions(sqlite3 *handle);

} // namespace db
