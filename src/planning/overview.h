#pragma once
// The data of the project overview: every cost centre with its actual costs and revenues summed
// from the ledger postings of classes 4 and 7, and the pass that marks the critical projects.
#include <QString>

#include <memory>

namespace db {
class Connection;
class Recordset;
}

namespace planning {

// The shape command of the overview (run on the ledger's shaping connection).
QString overviewSql();
std::shared_ptr<db::Recordset> openOverview(const std::shared_ptr<db::Connection> &cnGKShape);

// Walks the current view of `rs` from its first row and writes "+" into izbran of every critical
// project and "-" into the others, saving each row; then shows the critical ones. Nothing
// happens on an empty view. Returns false when the view was empty.
bool markCriticalProjects(db::Recordset &rs);

} // namespace planning
