#pragma once
// The files of our SQLite connections, read ahead where they are read forward.
//
// SQLite reads a database file one page at a time, one system call for each. A report over a big
// ledger reads its postings through an index and then their pages of the table, one after the
// other in the file's order, tens of thousands of pages: the calls, and on a network share their
// round trips, cost more than the reading itself. Where a read continues the file close after an
// earlier one, this file system reads a block at once (8 to 128 KiB: more where the reading used
// most of the last blocks, less where it used little, none while it reads here and there) and
// answers the next pages from it; any other read, and every read within a write transaction, goes
// to the file as asked.
//
// What was read ahead is given out only while nobody else can have written the file since: it is
// let go when the connection's lock on the file begins or ends (another connection writes only
// while no one holds a lock to read it), when this connection writes, truncates or asks the file
// anything, and for good once the file is in write-ahead-log mode (there the lock for reading is
// held across transactions). The journals and temporary files are read as they are; a journal
// that a write finds left behind and may not write (another account's) is replaced.
#include <QByteArray>
#include <QString>

namespace db {

// The name to open connections with (registered on first use, not as SQLite's default).
const char *readAheadVfsName();

// The first `length` bytes of a database file (fewer when it is shorter; empty when it cannot be
// read), read through the file system of the connections. Closing a descriptor of a file gives
// up every lock the process holds on that file, those of its other connections too; SQLite keeps
// a descriptor closed here open until the process holds no lock on the file any more. So this is
// the one way the program reads a database file outside a connection.
QByteArray readFileStart(const QString &file, int length);

} // namespace db
