#pragma once
// The files an installation carries in its reports folder, which is the program folder (the
// settings key "Izpisi" left empty): the report definitions (POR_*.INI, DOK_*.INI) and the fax
// set-ups FAX.INI. They are built into the program, so an installation needs no source tree.
#include <QString>
#include <QStringList>

namespace demo {

// The names of the files, as they are written.
QStringList reportFileNames();

// Writes the files into `folder` (created when missing). With `onlyMissing` a file that is
// already there (nooverwrite.h: under any letter case, a link too) stays as it is: the user may
// have edited it. Returns the names written. Every file is written whole or not at all; one that
// cannot be written throws vb::Error with the reason and the names written before it.
QStringList writeReportFiles(const QString &folder, bool onlyMissing);

// The reports folders of the installation in `folder`: the program folder itself, and every
// folder inside it that a section of its settings file (`settingsFile`, found without regard to
// letter case) names with the key "Izpisi", resolved as the program resolves it ("REP\",
// "..\REP\", "\REP\" and "D:\REP\" are the folder REP of the program folder; ".\REP\", "RE\"
// and "IZPISI/" are folders of the firm's working folder). Folders elsewhere are left to their
// owners.
QStringList reportFolders(const QString &folder, const QString &settingsFile = QStringLiteral("ZEV.ini"));

} // namespace demo
