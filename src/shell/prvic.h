#pragma once
// First-run setup of the program folder (vb::appPath()): the databases of the accounting suite
// and the program's own database are put in place once, marked by the file GKprvic.ini once they
// all are, and the
// tables that the ledger attaches from the partner and code-list databases are pointed at the
// copies in the program folder.
#include <QString>

namespace shell {

// The first-run setup. Does nothing when GKprvic.ini exists in the program folder. Otherwise,
// for GK.MDB, PARTNER.MDB and TOLSIF.MDB in this order: a missing database comes from the folder
// GKMDB, an existing one gets its upgrade file (.UPG) from GKUPG beside it, replacing an earlier
// copy. The own database ZEV.MDB, and ZEV<n>.MDB for each OBOL variant that OBOL.ini names or
// selects, is copied from GKMDB/ZEV.MDB when missing. Existing databases are never
// overwritten; every copy is written under a temporary name and renamed into place, so a
// failed copy leaves no partial file. A file missing from GKMDB or GKUPG is passed over. Then
// Setlink, and last the marker: GK.ini copied to GKprvic.ini (an empty marker when GK.ini is
// missing), only when every copy was written. A copy that failed is told through the prompter,
// naming the file and the reason, and leaves no marker, so the next start runs the setup again
// (the copies already made are then kept). True when the setup is done.
bool Prvic();

// Points the attached tables Partner (PARTNER.MDB), KONTI and NALOGI (TOLSIF.MDB) of the
// program folder's GK.MDB at the databases of the program folder, stored relative to it (a copy
// of the folder reads its own databases). Every error is skipped: a
// missing table or a link that cannot be refreshed is passed over, and the next is still
// relinked.
void Setlink();

} // namespace shell
