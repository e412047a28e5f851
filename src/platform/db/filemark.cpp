/*
 * Builds a snapshot that can be compared with a later one to tell whether a table's file has
 * changed, combining the file's stat data with SQLite's change counts; where the file or the table
 * cannot be found, there is no mark.
 */
#include "platform/db/filemark.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace db {

std::optional<FileMark> fileMark(const std::shared_ptr<Connection> &cn, const QString &table)
{
    sqlite3 *h = cn ? cn->sqliteHandle() : nullptr;
    if (!h)
        return std::nullopt;
    const char *path = sqlite3_db_filename(h, "main");
    struct stat st {};
    if (!path || !*path || ::stat(path, &st) != 0)
        return std::nullopt;
    sqlite3_stmt *stmt = nullptr;
    // Both scalar subqueries sit in one outer row, so a name that is not in main gives a NULL type
    // rather than no row.
    if (sqlite3_prepare_v2(h, "SELECT (SELECT type FROM main.sqlite_master WHERE name = ?1 COLLATE SLNOCASE), "
                              "(SELECT data_version FROM pragma_data_version)", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    const QByteArray name = table.toUtf8();
    // SQLITE_STATIC makes no copy, so name must stay alive and unchanged while the statement uses
    // it.
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    std::optional<FileMark> out;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT &&
        qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "table") == 0)
        out = FileMark{FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)},
                       static_cast<long long>(st.st_size),
                       static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, h,
                       sqlite3_column_int64(stmt, 1), sqlite3_total_changes64(h)};
    sqlite3_finalize(stmt);
    return out;
}

} // namespace db
