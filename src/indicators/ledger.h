#pragma once
// Where the indicator queries run: the ledger, or its archive when the query's to-date lies in a
// year before the working year; a query is translated when its connection is on SQL Server.
#include "platform/vb/variant.h"

#include <QString>

#include <memory>

namespace db {
class Recordset;
}

namespace indicators {

class LedgerQueries {
public:
    virtual ~LedgerQueries() = default;
    // Opens a SHAPE text client-side, static, optimistic; database errors reach the caller.
    virtual std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date toDate);
    // The field "vsota" of the first row; Null, or no row, is 0.
    vb::Currency sum(const QString &sql, vb::Date toDate);
};

// The program's own ledger connections (core::connections()).
LedgerQueries &programLedger();

} // namespace indicators
