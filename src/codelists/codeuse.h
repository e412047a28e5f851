#pragma once
// Where a code of a code list is carried by rows of other tables, in any of the firm's
// databases. The tables and columns are found from each database's schema and data (a column
// counts when its values are codes of the list), not from a list of names: a code that rows
// carry is neither deleted nor changed in its list, so that no posting, document or other row
// is left with a code that no longer exists.
#include <QList>
#include <QString>

#include <memory>

namespace db {
class Connection;
}

namespace codelists {

struct CodeUse {
    QString database; // as the user is told ("glavna knjiga", "partnerji", ...)
    QString table, column;
    long rows = 0;
};

// The uses of `code` of the list kept in `table`.`field` of the database `list` is opened on:
// every database a cost-centre rename reaches (the firm's and those of the firms sharing its
// code list), each once; the list's own column left out. Throws vb::Error when a database cannot
// be read.
QList<CodeUse> codeUses(const std::shared_ptr<db::Connection> &list, const QString &table, const QString &field,
                        const QString &code);

// The uses one a line: "glavna knjiga: PROMET.idepa (vrstic: 24)".
QString usesText(const QList<CodeUse> &uses);

} // namespace codelists
