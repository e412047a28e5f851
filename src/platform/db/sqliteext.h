#pragma once
// The SQLite extensions that make SQLite behave like the Jet engine under Slovenian settings:
// the NOCASE collation (case-insensitive, Slovenian alphabet), the VB/Jet functions that the
// Jet SQL translator emits, exact money aggregates and Jet's LIKE.
//
// What a handle gets:
// - the collation NOCASE, replaced by VB's text compare (vb::textCompare): the text columns of
//   every schema are declared COLLATE NOCASE, so '=', '<', ORDER BY, GROUP BY, DISTINCT and the
//   indexes all follow it;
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

// Registers the collation NOCASE alone: a handle of plain SQLite that reads the files' indexes and
// orders texts as the program does, with SQLite's own functions otherwise.
void registerTextOrder(sqlite3 *handle);

} // namespace db
