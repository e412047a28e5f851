#pragma once
// The recordsets of the documents of a LOOP definition read once for the print run.
//
// A LOOP definition opens its recordsets again for every document, with the parameters of the
// document (section PARSET) in the query. A query whose only such parameter is a field of
// recordset 0 compared with a column ("promet.idepa=#P11#", every occurrence of the parameter
// in that form, on the same column) selects, for each document, the rows of the query taken for
// all documents whose column holds the document's value. Such a query is opened once for the
// run with the comparisons left true ("promet.idepa=promet.idepa"), and each document reads its
// rows through a filter on the column of the result of that name: the rows, their order and
// their values are those the document's own query gives, without a statement per document.
// That holds only when the result's column is the compared column itself: an item of the select
// list of the query that gives the rows, written as the comparison writes the column, not an
// expression of it (TRIM(promet.idepa) AS idepa) nor another table's column of that name; and
// only on an SQLite database, whose comparison of texts the filter's is (SQL Server's ignores
// trailing blanks). Anywhere else the query is read per document.
// Each comparison must be one of the conditions that all hold in its WHERE or HAVING clause, and
// a level that sums its rows, or a query within the query, must group by the compared column.
// Anything else (the parameter in another form or beside OR or NOT, a level taking its first
// rows, a result without the column, a value that is not a plain text or number, a FILTER of the
// definition's parameter sections on the slot, a query that fails) is opened per document as
// before. The spreadsheet and CSV runs read the queries the same way (never on a thread of their
// own). A document whose value came before in the same pass reads the query again, so that it
// finds its rows and their chapters unread.
// Such a query may start reading before recordset 0 is opened, on a connection and a thread of
// its own (an SQLite database only): the two readings then go on side by side. The first document
// takes that reading when the query it needs is the same text; otherwise it is stopped and the
// query read as before.
// Where that query for all documents is recordset 0's own query (the same text with the
// parameters in, on the same connection: a definition whose documents are the rows of recordset
// 0, each with its chapters and sums), it is not read again: each document reads a copy of
// recordset 0's rows through its filter.
#include "report/engine.h"

#include "platform/db/backgroundread.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace report {

class LoopSlices {
public:
    // How the query for all documents is opened into slot i (the print run's ODPRI_SQL unless set).
    using Opener = std::function<void(EngineState &st, QString &sql, QString &cn, int i)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // Whether prefetch may start a reading on a thread of its own (the print run's).
    void setReadBeside(bool beside) { readBeside_ = beside; }
    // Recordset 0's query with its parameters in and its connection keyword, told before
    // prefetch: a slot whose query for all documents is the same is served from recordset 0.
    void driverQuery(const QString &sql, const QString &cn)
    {
        driverSql_ = sql;
        driverCn_ = cn;
    }
    // Serves slot i of the current document from the query read once for the run: true when
    // the slot now holds the document's rows; false leaves the slot to the ordinary open.
    // `rawSql` is the slot's query text before its parameters are put in, `cn` its connection.
    bool open(EngineState &st, int i, const QString &rawSql, const QString &cn);
    // Starts reading slot i's query for all documents in the background, when open() would
    // serve the slot from such a reading; called before recordset 0 is opened.
    void prefetch(EngineState &st, int i, const QString &rawSql, const QString &cn);
    // A new pass over the documents (a copy): the queries are read again, so that every
    // document's rows and their chapters are read from the first.
    void reset()
    {
        slots_.clear();
        driverSql_.clear();
        driverCn_.clear();
    }

private:
    struct Slot {
        bool decided = false;
        bool sliced = false;
        int param = 0;            // the parameter the documents differ in
        QString column;           // the compared column, as the result names it
        QString reference;        // the comparison's "table.column"
        QString allSql;           // the query for all documents, parameters in
        QString rawSql;           // the query as written, and with its comparisons left true
        QString comparedTrue;
        QString lastAll;          // the text last made, and the parameters it was made with
        std::vector<vb::Variant> lastParams;
        QString connection;
        QString source;           // what the recordset was opened on
        std::shared_ptr<db::Recordset> recordset;
        QSet<QString> served;     // the documents' filters given out from this reading, upper-cased
        std::unique_ptr<db::BackgroundRead> early; // the reading started before recordset 0
        std::shared_ptr<std::shared_ptr<db::Recordset>> earlyResult;
        QString earlySql;
        bool fromDriver = false;  // read from recordset 0's rows
    };
    bool decided(EngineState &st, int i, const QString &rawSql, Slot &s) const;
    QString allDocumentsSql(Slot &s, const QString &rawSql) const;
    bool decide(EngineState &st, int i, const QString &rawSql, Slot &s) const;
    std::map<int, Slot> slots_;
    Opener opener_;
    bool readBeside_ = true;
    QString driverSql_, driverCn_;
};

} // namespace report
