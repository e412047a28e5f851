#pragma once
// Rewriting one entry of a zip file (the sheet of a written workbook) in place: the other
// entries are copied as they are, the changed one is compressed anew.
#include <QByteArray>
#include <QHash>
#include <QString>

#include "platform/vb/variant.h"

#include <functional>

namespace office {

// Replaces the entry `name` of the zip file `path` by what `change` makes of its contents. False
// with the reason in `error` when the file is no zip this can read (one disk, no zip64), has no
// such entry, or cannot be written; the file is then left as it was.
bool rewriteZipEntry(const QString &path, const QString &name, const std::function<QByteArray(const QByteArray &)> &change,
                     QString *error = nullptr);

// Numbers in a sheet's XML. The library writes a number with 16 significant digits, which for
// most amounts with cents is not the amount (8709.45 becomes 8709.450000000001). These give the
// shortest text that reads back as the same value where the library's differs (empty where it
// does not), and the sheet's XML with those texts put into the cells they belong to, keyed by
// exactCellKey (rows and columns from 0).
QByteArray exactNumberText(double value);
// Money: its own decimal digits, never those of the nearest double (past fifteen digits they
// differ), where the library's text differs from them.
QByteArray exactNumberText(vb::Currency value);
inline qint64 exactCellKey(int row, int col) { return qint64(row) * 16384 + col; }
QByteArray withExactNumbers(const QByteArray &xml, const QHash<qint64, QByteArray> &exact);

} // namespace office
