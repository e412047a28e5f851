#pragma once
// The SQLite extensions that make SQLite behave like the Jet engine under Slovenian settings:
// the text order SLNOCASE (case-insensitive, Slovenian alphabet), the VB/Jet functions that the
// Jet SQL translator emits, exact money aggregates and Jet's LIKE.
//
// What a handle gets:
// - the collation SLNOCASE, VB's text compare (vb::textCompare): the text columns of every
//   schema are declared COLLATE SLNOCASE, so '=', '<', ORDER BY, GROUP BY, DISTINCT and the
//   indexes all follow it. It has a name of its own, never SQLite's NOCASE: another program
//   writing the files (the sqlite3 shell, a script, a repair) orders NOCASE indexes by SQLite's
//   rule, while an index in an order it does not know is refused to it ("no such collation
//   sequence"), so it can never leave an index the program would read wrong rows from;
// - like(pattern, value [, escape]): SQLite's LIKE operator with Jet's wildcards ("*", "%", "?",
//   "_", "#", "[a-z]", "[!x]"), ignoring case the Slovenian way; 1 or 0, Null with a Null;
// - sum and avg replaced by cent-exact forms (values that are whole ten-thousandths add up as
//   integers; a sum of integers stays an integer), also as window functions;
// - jet_first, jet_last, jet_stdev, jet_stdevp, jet_var, jet_varp (aggregates);
// - the VB functions jet_left, jet_right, jet_mid, jet_len, jet_trim, jet_ltrim, jet_rtrim,
//   jet_ucase, jet_lcase, jet_space, jet_string, jet_str, jet_instr, jet_replace, jet_strcomp,
//   jet_asc, jet_chr, jet_val, jet_format, jet_cstr, jet_cdbl, jet_csng, jet_ccur, jet_cint,
//   jet_clng, jet_cbool, jet_cdate, jet_datevalue, jet_timevalue, jet_int, jet_fix, jet_abs,
//   jet_sgn, jet_sqr, jet_round, jet_isnumeric, jet_isdate, jet_year, jet_month, jet_day,
//   jet_hour, jet_minute, jet_second, jet_weekday, jet_datepart, jet_datediff, jet_dateadd,
//   jet_dateserial, jet_timeserial, jet_date, jet_now, jet_time, jet_monthname, and the
//   operators jet_concat (VB "&"), jet_add, jet_sub, jet_intdiv, jet_mod, jet_pow and
//   jet_tonum (a numeric text as its number, for comparisons with numbers).
//   Null in gives Null out; a stored date text ("YYYY-MM-DD[ HH:MM:SS]") is a date to them and
//   dates come back in that form; Booleans are -1/0; VB's errors fail the statement with VB's
//   message.
struct sqlite3;

namespace db {

// Registers every extension on a raw SQLite handle. Call it on each handle that is opened,
// before any index is built or used, so that every index is ordered by the same collation.
void registerSqliteExtensions(sqlite3 *handle);

// The name of the program's text order.
inline constexpr char kTextOrder[] = "SLNOCASE";

// Registers the collation SLNOCASE alone: a handle of plain SQLite that reads the files' indexes
// and orders texts as the program does, with SQLite's own functions otherwise. Every handle the
// process opens gets it (also one a library opens): an automatic extension of SQLite installed
// when the program starts.
void registerTextOrder(sqlite3 *handle);

// The text order's compare function (a collation callback of SQLite), for the loadable extension
// that gives the order to other SQLite programs (the sqlite3 shell's ".load", Python's
// load_extension): it registers it through the API of the SQLite that loads it.
using TextOrderCompare = int (*)(void *, int, const void *, int, const void *);
TextOrderCompare textOrderCompare();

// Files written before the text order had a name of its own declare its columns with SQLite's
// name NOCASE, their indexes ordered by the program's rule. On the first use of such a file (main
// or attached as `schema`) its schema is rewritten to SLNOCASE and the indexes concerned are
// rebuilt, in one exclusive transaction: every connection, the program's and any other, sees
// either the old file or the converted one. Returns false when the file could not be converted
// (read-only, or held by another connection past the busy timeout); the handle then reads its
// NOCASE indexes in the order they were written by (registerFormerTextOrder) and the next
// opening tries again.
bool adoptTextOrder(sqlite3 *handle, const char *schema);
// Replaces NOCASE on the handle by the program's order, the way files not yet converted were
// written; only for a handle with such a file that adoptTextOrder could not convert.
void registerFormerTextOrder(sqlite3 *handle);

} // namespace db
