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
// A main database file on a disk of this computer is read through SQLite's memory map instead,
// where a connection asks for one (kMappedBytes) and has shown that it reads its pages again:
// they are then read where the system keeps them, without a call or a copy. The first touch of
// each page of a new map costs this machine several reads of that page, so a connection that
// reads each page once (a report's pass on a connection of its own, a list of codes) keeps
// reading ahead. SQLite checks at every transaction whether another program changed the file,
// as it does without the map. A file on a network share (or on a file system not known to be
// local) is never mapped: another computer's writes need not show in a map there.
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

// How much of a database file a connection asks to read through the memory map: SQLite's own
// largest map on this system.
constexpr long long kMappedBytes = 2147418112;

// Whether the file lies on a file system of this computer's own disks or memory, whose pages a
// memory map shows as every program writes them.
bool onLocalDisk(const QString &file);

// The first `length` bytes of a database file (fewer when it is shorter; empty when it cannot be
// read), read through the file system of the connections. Closing a descriptor of a file gives
// up every lock the process holds on that file, those of its other connections too; SQLite keeps
// a descriptor closed here open until the process holds no lock on the file any more. So this is
// the one way the program reads a database file outside a connection.
QByteArray readFileStart(const QString &file, int length);

} // namespace db
