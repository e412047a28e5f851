// The program's text order SLNOCASE as a loadable SQLite extension, for the firm's own tools that
// read its database files: the text columns and indexes of the files are declared in this order,
// which plain SQLite does not know ("no such collation sequence").
//   sqlite3 ZEV.MDB  then  .load <build>/bin/libzevtextorder
//   Python: con.enable_load_extension(True); con.load_extension("<build>/bin/libzevtextorder")
// The order is registered through the API of the SQLite that loads the extension.
#include "platform/db/sqliteext.h"

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_zevtextorder_init(sqlite3 *db, char **, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation_v2(db, db::kTextOrder, SQLITE_UTF8, nullptr, db::textOrderCompare(), nullptr);
}
