#pragma once
// After a change of codes written into the databases (a renamed cost centre), the rows that the
// program's other open windows hold were read before it: a window that wrote one of them back
// would find it no longer as it was read and blame another user. Every recordset a grid of
// another open window shows, read from a table the change wrote, is read again, so that the
// window shows the new codes and writes its rows where they now are. A recordset with an edit
// under way is left as it is, and its window is named.
#include "codelists/codecatalogue.h"

#include <QStringList>

class QWidget;

namespace codelists {

// The tables a change of the list's codes writes: the list's own and every table of its columns
// (a name ending in "*" stands for every table that begins so).
QStringList tablesWrittenFor(const CatalogueList &list);

// True when the query text `source` reads one of `tables`.
bool sourceReads(const QString &source, const QStringList &tables);

// Reads again the recordsets of the grids of every open top-level window but `changer` that read
// one of `tables`; returns the captions of the windows whose rows were being edited and were left.
QStringList rereadOpenWindows(const QWidget *changer, const QStringList &tables);

} // namespace codelists
