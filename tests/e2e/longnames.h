// A firm whose names fill their columns: every name, description, address and the like of every
// table of the firm's databases made as long as its column lets it be, so that a printout of any
// of them meets the longest text it can be given.
#pragma once

#include <QString>
#include <QStringList>

namespace longnames {

// Lengthens, in every database file of `folder`, every text of every column declared as a text
// of 20 characters or more that no index holds (codes and keys stay as they are): the text is
// repeated until it fills the column. Returns "table.column (length)" of each column lengthened.
QStringList lengthenNames(const QString &folder);

} // namespace longnames
