// The bare side's connection to a database file: SQLite alone, with its defaults or reading the
// file through its memory map as far as the file goes (the fastest SQLite reads a file it reads
// again and again). Its texts are ordered as the program orders them (the collation the files'
// indexes were built with), with SQLite's own functions otherwise.
#pragma once

#include "platform/db/readaheadvfs.h"
#include "platform/db/sqliteext.h"

#include <QString>

#include <sqlite3.h>

#include <string>

namespace benchsupport {

inline sqlite3 *openBare(const QString &file, bool mapped, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &h, flags, nullptr);
    db::registerTextOrder(h);
    if (mapped)
        sqlite3_exec(h, ("PRAGMA mmap_size=" + std::to_string(db::kMappedBytes)).c_str(), nullptr, nullptr, nullptr);
    return h;
}

} // namespace benchsupport
