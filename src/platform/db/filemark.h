#pragma once
// Where a table's file stands, to keep what was read of it while nobody has changed it.
#include "platform/db/connection.h"

#include <QString>

#include <memory>
#include <optional>

namespace db {

// A table of the connection's own file (not a view or a table of another file) is as it was while
// the file is the same file (device and inode), no one has written it (its size and time of
// change) and neither the connection that reads it nor another has changed it (SQLite's counts,
// which hold for one handle only: the handle is part of it).
struct FileMark {
    FileIdentity file;
    long long size = 0, changedNs = 0;
    const void *handle = nullptr;
    long long dataVersion = 0, ownChanges = 0;
    bool operator==(const FileMark &o) const
    {
        return file == o.file && size == o.size && changedNs == o.changedNs && handle == o.handle &&
               dataVersion == o.dataVersion && ownChanges == o.ownChanges;
    }
};

// The mark of `table` on `cn`; none where the table is not one of the connection's own file, or
// the connection no SQLite file (a server's: there nothing read is kept).
std::optional<FileMark> fileMark(const std::shared_ptr<Connection> &cn, const QString &table);

} // namespace db
