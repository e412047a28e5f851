#pragma once
// What a definition reads: the tables its queries name, as the SQL translator's tokenizer splits
// them, whatever the case, brackets or line breaks the text is written with.
#include <QString>
#include <QStringList>

namespace report {

// The tables of the definition text `text` (an INI text: the SQL<i><j> keys of every section,
// joined as the run joins them) that a limited session reads through its restriction to the
// user's cost centres (db::SessionReadRestriction): the tables whose rows belong to cost centres.
// Empty without a session rule.
QStringList centreTablesRead(const QString &text);

} // namespace report
