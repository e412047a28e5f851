#pragma once
// A changed cost-centre code written into the postings and documents of the sales and stock,
// the ledger and the BL databases. Each database gets a connection of its own and all of its
// statements in one transaction; a failure rolls that database back and stops the run, so a
// database is either wholly changed or not at all.
#include <QString>
#include <QStringList>

namespace codelists {

struct CascadeDatabase {
    QString name;        // as the user is told ("prodaja in zaloge", "glavna knjiga", "BL")
    QString connStr;     // blank: the database is left out
    QStringList statements;
};

struct CascadeResult {
    QStringList changed;  // the databases committed, in order
    QString failed;       // the database rolled back ("" when none)
    QString error;        // its error
};

// The three databases and their statements for a rename, quotes doubled.
QList<CascadeDatabase> cascadeDatabases(const QString &gax, const QString &gk, const QString &bl,
                                        const QString &oldCode, const QString &newCode);
CascadeResult runCascade(const QList<CascadeDatabase> &databases);

} // namespace codelists
