#pragma once
// Values written into the text of a query, a filter or a search: a value taken from data (a
// field of a record, what a user typed, a line of a file) becomes a literal and never a piece
// of the statement, whatever characters it holds.
//
// The same forms serve Jet SQL, the SQL Server text made of it and the criteria of the
// recordset (Filter, Find): texts between single quotes with a quote inside written twice; in a
// LIKE pattern each wildcard character of the value in brackets ("[%]"), which all three read
// as that character itself.
#include "platform/vb/variant.h"

#include <QString>

namespace db {

// The text with every single quote doubled, for a caller that writes the enclosing quotes.
QString sqlText(const QString &value);

// The text as a literal: between single quotes, its quotes doubled.
QString sqlQuoted(const QString &value);

// The text for a LIKE pattern between the caller's quotes (its own "%" or "*" around it): its
// quotes doubled and each of * % ? _ # [ in brackets, so that the value matches only itself.
QString likeText(const QString &value);

// A value as a literal of Jet SQL of its type: a text quoted as above, a number with a point, a
// date between # signs (month first), True or False, Null.
QString jetLiteral(const vb::Variant &value);

} // namespace db
