#pragma once
// Rewriting one entry of a zip file (the sheet of a written workbook) in place: the other
// entries are copied as they are, the changed one is compressed anew.
#include <QByteArray>
#include <QString>

#include <functional>

namespace office {

// Replaces the entry `name` of the zip file `path` by what `change` makes of its contents. False
// with the reason in `error` when the file is no zip this can read (one disk, no zip64), has no
// such entry, or cannot be written; the file is then left as it was.
bool rewriteZipEntry(const QString &path, const QString &name, const std::function<QByteArray(const QByteArray &)> &change,
                     QString *error = nullptr);

} // namespace office
