#pragma once
// The tables a limited user's write rule guards (platform/db/writerule.h), from the code
// catalogue: every column the catalogue names as a cost-centre reference makes its table a table
// of centres (the row's centre); the code lists themselves, their dependent rows and the further
// master data below hold no centre's rows and are read-only to such a user.
#include "platform/db/writerule.h"

#include <QList>
#include <QStringList>

namespace codelists {

// The firm's master data and company-wide definitions besides the catalogue's lists: a limited
// user changes none of them.
const QStringList &companyWideTables();

// The guarded tables: the company-wide ones first (read-only), then the tables of centres with
// their centre columns.
QList<db::GuardedTable> sessionGuardedTables();

// Hands the guarded tables to the user's rule (core::setWriteRuleTables); done at start-up.
void registerSessionWriteRule();

} // namespace codelists
