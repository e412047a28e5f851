#pragma once
// The logged-in user: the level ("00" highest to "03", compared as text by character codes; an
// action that needs level NN is allowed when the user's level is NN or lower) and the cost
// centres the user may see.
//
// A user's row may carry a condition on the columns of NALOGI (given at login, kept until the
// user logs out whatever firm is chosen): it is the user's restriction. Every way of reading,
// printing or writing figures by cost centre (the statement and its printouts, the realization,
// the graphs, the indicators, the plans, the reports) takes the user's cost centres from here:
//
//   if (!core::acceptCostCentre(typed)) return;           // a typed code, refused by name
//   sql += core::costCentreRestriction("strm");           // rows of the user's cost centres only
//   list->Open("SELECT * FROM NALOGI WHERE true" + core::nalogiCondition(), ...);
//
// The firm's own filter (DNFILTER, replaced at every firm load) restricts nobody: it only narrows
// the cost-centre lists of the statement windows (statementListCondition), for every user.
#include "platform/db/writerule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vb {
class Variant;
}

namespace core {

// The level given when the users cannot be read: it sorts after every real level, so no
// restricted action is allowed.
inline const QString kNoRightsLevel = QStringLiteral("99");

// The levels the program knows, "00" (highest) to "03", exactly as written.
bool isKnownLevel(const QString &level);
// The level a user's stored row gives: the stored text when it is a known level, else (a blank,
// an empty or Null level, " 3", "4") the level without rights. Without any user of the program
// there is no login and no level at all: every right stays.
QString knownLevel(const QString &stored);

// True when the current user (core::user().userLevel) may do what needs `needed`.
bool levelAllows(const QString &needed);

// Whether the current user may build statements (the cumulative months, the period tables): a
// build writes the rows of every cost centre of the company, so it is for a user of level 00 or 01
// without a condition. Every place that decides whether a statement is built asks this.
bool mayBuildStatements();

// The condition on NALOGI's columns that the user's cost centres meet (the user's own condition;
// the firm's filter is no part of it); "" when the user may see every cost centre.
QString costCentreCondition();
bool costCentresRestricted();

// The condition of the statement windows' cost-centre lists: the user's condition and the firm's
// filter joined by AND; "" when neither is given. A list filter only: no figure is limited by it.
QString statementListCondition();
// The codes that condition admits (the statement windows' list of active cost centres);
// nothing when neither condition is given.
std::optional<QStringList> statementListCentres();

// " and (<condition>) " to append to a WHERE over NALOGI; "" without a condition.
QString nalogiCondition();

// The codes of the user's cost centres: the rows of NALOGI (code-list database) that the
// condition admits. The database's error reaches the caller when the condition cannot be read,
// so that nothing is shown then.
QStringList userCostCentres();
// The same codes when the user is limited; nothing (not an empty list) when the user may see every
// cost centre. For rows that hold the codes but not the columns the condition names.
std::optional<QStringList> restrictedCostCentres();

// " and <column> in ('41','41001',…) ": only the rows of the user's cost centres (none at all
// when the condition admits none); "" without a condition. For a query on any of the databases.
QString costCentreRestriction(const QString &column);

// Whether `code` (blanks around it aside, letter case aside) is one of the user's cost centres;
// always true without a condition.
bool costCentreAllowed(const QString &code);
// Whether some cost centre of the user begins with `prefix` (a field that selects every cost
// centre beginning with what is typed).
bool costCentrePrefixAllowed(const QString &prefix);

// Whether every cost centre beginning with `prefix` is one of the user's (and there is one): a
// code stored for figures that sum every cost centre beginning with it. Always true without a
// condition; false for a blank prefix with one (a blank sums every cost centre).
bool costCentreGroupAllowed(const QString &prefix);

// The words that refuse a cost centre the user may not see, naming it.
QString costCentreRefusal(const QString &code);

// Whose cost centres a printout, an export or a graph of a limited user holds, in words
// ("Stroškovna mesta uporabnika KOMERCIALA"); "" when the user may see every cost centre.
QString userCentresCaption();
// A report's parameters with that caption after the header text of parameter 0 (the header of
// every printout the report printer is handed); unchanged for a user who may see every cost
// centre, or without parameters.
void addUserCentresToHeader(std::vector<vb::Variant> &reportParams);

// The words that refuse figures which belong to no cost centre (stock, open items, partners'
// balances) to a limited user: summed over the rows of the user's cost centres only they would
// look whole and be wrong.
QString unassignedFiguresRefusal();
// A window that shows such figures whole (the stock of the warehouses, `what` in its words: "Stanje
// zalog"): for a limited user, those words and who may see them in a box (title "Opozorilo"), and
// true: the window is not opened. False for a user who may see every cost centre.
bool refuseUnassignedFiguresWindow(const QString &what);

// A typed cost centre (or prefix) checked: one of the user's gives true; any other is refused
// with a message naming it (title "Opozorilo") and gives false. A blank text gives true. A
// condition that cannot be read shows its error and refuses.
bool acceptCostCentre(const QString &code, bool prefix = false);

// What a limited user may write is enforced by the database layer for every path
// (platform/db/writerule.h): rows of the user's cost centres only, before and after the change;
// rows of no centre and the firm's master data not at all. The tables it guards are the code
// catalogue's, registered once at start-up; the centres are the user's in the firm in use.
void setWriteRuleTables(QList<db::GuardedTable> tables);
const QList<db::GuardedTable> &writeRuleTables();
// Sets the rule for the logged-in user: none for a user without a condition. The login and every
// firm load call it (a firm's code list gives the centres). A condition that cannot be read leaves
// the user no centre to write.
void applySessionWriteRule();

} // namespace core
