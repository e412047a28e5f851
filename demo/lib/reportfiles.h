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
// already there, under any letter case, stays as it is: the user may have edited it. Returns the
// names written. Throws vb::Error when a file cannot be written.
QStringList writeReportFiles(const QString &folder, bool onlyMissing);

// The reports folders of the installation in `folder`: the program folder itself, and every
// folder inside it that a firm section of its ZEV.ini names with the key "Izpisi" ("REP\" and
// "..\REP\" are the folder REP of the program folder). Folders elsewhere are left to their
// owners.
QStringList reportFolders(const QString &folder);

} // namespace demo
