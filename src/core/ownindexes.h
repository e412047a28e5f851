#pragma once
// The indexes the readers of the own database (ZEV.MDB and the OBOL variants' own databases) find
// their rows through. A database made by an earlier version may lack some of them: every opening
// of the own database adds those it lacks, so that a file keeps the speed of a fresh one.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {
class Connection;
}

namespace core {

struct OwnIndex {
    QString table;
    QString name;        // the index's name as the catalogue gives it (the file names it table__name)
    QStringList columns; // in the index's order
};

// Every index (not unique) of the own database's tables that a reader relies on.
const std::vector<OwnIndex> &ownIndexes();

// Adds to the own database on `cn` each of ownIndexes() it lacks (an index of the same columns in
// the same order counts, whatever its name); tables it does not hold are passed over. A file that
// cannot take an index now (read only, held by another user, another program's server) is left
// as it is, read without it, and given the index at a later opening.
void addMissingOwnIndexes(const std::shared_ptr<db::Connection> &cn);
// The same for the firm's own connections (cnZevShape, and cnZev when it opens another file):
// called wherever they are opened, after the opening and before their attached files are named.
void addMissingOwnIndexes();

} // namespace core
