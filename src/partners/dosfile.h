#pragma once
// The exchange file handed to the older DOS partner program after each save: the partner's
// main fields, 22 lines in Windows-1250 with the 7-bit national letters, written beside the
// program (named by the firm's key "dospazur") as DOSPA_<n>.TXT, n the smallest free number.
#include <QByteArray>
#include <QString>

namespace db {
class Recordset;
}

namespace partners {

// The 22 lines of the current row, each ended by CR LF, as Windows-1250 bytes.
QByteArray dosFileBytes(db::Recordset &rs);
// The next free file name in `folder` (which ends with its separator). Error 6 past 32767.
QString TEMPNAME(const QString &folder);
// The command of the firm's DOS program ("dospazur", read anew), or empty when none is set or
// the main settings file does not exist.
QString dosCommand();
// Writes the file for the current row and starts the program; does nothing without a command.
// Every failure is shown in its own box; the save it follows stands.
void zapisdos(db::Recordset &rs);

} // namespace partners
