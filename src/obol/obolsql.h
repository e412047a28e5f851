#pragma once
// The SQL texts of the OBOL build and of the statement recordsets, exactly as the database has
// always received them (every blank kept: readers and old report definitions rely on the texts).
// Dates go into them in two forms: "#m/d/yyyy#" (the old DOS data and the direct postings) and
// the regional short date inside datevalue('…') (ledger, stock, small inventory).
#include "platform/vb/variant.h"

#include <QString>

namespace obol {

// The cost-centre level of a statement window: Option1 "Analitično", Option2 "Zbirno",
// Option3 "Enomestno".
enum class Level { Analiticno, Zbirno, Enomestno };

// Which window a text is for: the cumulative window ZevObol (table OBOL_KUMULATIVNI, month rows)
// or the period window RukObol (one table per period).
enum class Mode { Cumulative, Period };

extern const QString kKumulativni; // "OBOL_KUMULATIVNI"

// "Obol_" + first day "ddmmyyyy" + "_" + last day "ddmmyyyy".
QString periodTableName(vb::Date from, vb::Date to);
// A month as "yyyymm".
QString monthKey(vb::Date d);
// The regional short date ("1.3.2012"), as datevalue reads it back.
QString shortDate(vb::Date d);
// "m/d/yyyy" without leading zeros, as Jet's #…# literals write a date.
QString jetDate(vb::Date d);
// The single quotes of a value doubled, for a literal between single quotes.
QString quoted(const QString &value);

// The month condition of the cumulative window for months a and b ("yyyymm").
QString monthCondition(const QString &a, const QString &b);
// The statement query: head, table, month condition (cumulative window only; empty otherwise)
// and tail of the level. `n` is the number of leading characters of "Zbirno" (Val of nzbir).
QString statementQuery(Mode mode, Level level, int n, const QString &table, const QString &condition = {});

// The ledger query of a build. `variant` is obolIzbrani, `vspTable` obolVspTable; `gkSaldo` is
// OBOL_GKSALDO = "DA"; `caseForm` writes the amount as CASE (cumulative build on a SQL Server
// ledger), otherwise as IIF.
QString ledgerQuery(const QString &vspTable, const QString &variant, bool gkSaldo, bool caseForm, vb::Date from,
                    vb::Date to);
// The old DOS data, grouped by kind and cost centre.
QString dosQuery(vb::Date from, vb::Date to);
// The direct postings: summed by kind and cost centre (cumulative) or row by row (period).
QString directQuery(Mode mode, vb::Date from, vb::Date to);
// The material issues of the stock database.
QString materialQuery(vb::Date from, vb::Date to);
// The small inventory; `rezStrm` is the overhead cost centre (its quotes doubled).
QString smallInventoryQuery(const QString &rezStrm, vb::Date from, vb::Date to);
// The delete of one month of the cumulative table before its rebuild.
QString deleteMonthSql(const QString &table, const QString &month, bool sqlServer);

// The direct-postings refresh of a month: the delete of the rows of one type letter, and the
// direct postings of origin "S" from `from` to the end of `to`.
QString deleteTypeSql(const QString &table, const QString &month, const QString &tip);
QString direktneQuery(vb::Date from, vb::Date to);

} // namespace obol
