#pragma once
// Where the indicator queries run: the ledger, or its archive when the query's to-date lies in a
// year before the working year; a query is translated when its connection is on SQL Server.
#include "platform/vb/variant.h"

#include <QString>

#include <memory>
#include <vector>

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

    // A query over the postings dated in a period, on every file that holds days of it: the
    // archive for the days before the working year, the ledger for the rest (the archive's
    // first). Each file holds its own year only, so the same text is run on both.
    std::vector<std::shared_ptr<db::Recordset>> openPeriod(const QString &sql, vb::Date fromDate, vb::Date toDate);
    // The sum of such a query: the files' sums added.
    vb::Currency periodSum(const QString &sql, vb::Date fromDate, vb::Date toDate);

    // The ledger's amounts in every file a query may read: throws db::SumNotHeld naming the
    // column ("Debet", "Kredit") and the postings (konto/stevdok) when they cannot all be added,
    // as amounts another program wrote may not be. A file that cannot be read so is left to the
    // queries to tell.
    void requireSummable();
};

// Whether a period reaches from the archive's year into the working year while the archive is a
// file of its own: its postings are then in two files. Every query here takes its file by
// core::LedgerFilesOfPeriod: a period or date reaching a month after the working year, which no
// file holds, raises an error naming the months.
bool periodSpansArchive(vb::Date fromDate, vb::Date toDate);
// The last day read from the archive: 31 December before the working year.
vb::Date archiveYearEnd();

// The program's own ledger connections (core::connections()).
LedgerQueries &programLedger();

} // namespace indicators
