#pragma once
// The maintenance commands of the partner list: the codes that are in use (in the ledger, the
// stock and sales database, and every other column the code-list catalogue names), the delete of the partners that are in none, and the
// statement that turns eight-character tax numbers into VAT identification numbers.
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace partners {

// The codes as the databases' "=" compares them (the letter case of every letter ignored).
QString codeKey(const QString &code);

// Adds the codes named by the ledger postings (`promet.idepa`).
void addLedgerCodes(db::Connection &gk, QSet<QString> &codes);
// Adds the codes named by document headers (partner, carrier) and invoices (buyer, referent).
void addSalesCodes(db::Connection &gax, QSet<QString> &codes);

// The codes of every partner that a row of any of the firm's databases names, or that has rows
// of its own (contract data, phones, agreements): the columns the code-list catalogue names for
// the partners, in every database of the settings (the archive year's ledger included). Keyed
// by codeKey. Throws vb::Error when a database cannot be read (nothing is then known).
QSet<QString> activeCodes();

// What a walk of deleteInactive passed over: the codes of the partners it kept because something
// names them, and whether the user ended it while another user held the database.
struct InactiveWalk {
    QStringList kept;
    bool cancelled = false;
};

// Walks `rs` from its first row and deletes every partner whose code is not in `active`.
// A partner without a code is never deleted. Returns the number deleted; errors pass on
// (what was deleted before stays deleted). While another user holds the database the user is
// asked to try again (under `title`); cancelling ends the walk, keeping what was deleted.
int deleteInactive(db::Recordset &rs, const QSet<QString> &active, const QString &title = QString(),
                   InactiveWalk *walk = nullptr);

// What the user is told after the walk: "Brisanje neaktivnih partnerjev: N izbrisanih, M
// obdržanih, ker …", M the partners kept although they have no postings in the ledger nor
// documents or invoices of the sales centre (what the question calls inactive), with each kind
// of row that keeps them and the number of partners it keeps. When those rows cannot be read, the
// counts alone, and why.
QString inactiveWalkText(int deleted, const InactiveWalk &walk);

// The conversion statement in the form of the partner database.
QString taxConversionStatement(bool sqlServer);

} // namespace partners
