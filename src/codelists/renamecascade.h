#pragma once
// A changed cost-centre code written into the postings and documents of the sales and stock,
// the ledger and the BL databases. The database files are attached to one connection and
// changed in one transaction; a server database gets a connection and a transaction of its own.
// Every statement of every database runs before anything is committed, so a database that
// refuses the rename leaves all of them unchanged.
#include <QString>
#include <QStringList>

namespace codelists {

struct CascadeDatabase {
    QString name;        // as the user is told ("prodaja in zaloge", "glavna knjiga", "BL")
    QString connStr;     // blank: the database is left out
    QStringList statements;
};

struct CascadeResult {
    QStringList changed;  // the databases committed, in order (empty after a refusal)
    QString failed;       // the database that refused or failed to commit ("" when none)
    QString error;        // its error
};

// The three databases and their statements for a rename, quotes doubled.
QList<CascadeDatabase> cascadeDatabases(const QString &gax, const QString &gk, const QString &bl,
                                        const QString &oldCode, const QString &newCode);
CascadeResult runCascade(const QList<CascadeDatabase> &databases);

} // namespace codelists
