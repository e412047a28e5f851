#pragma once
// The cost-centre levels of the cumulative window: the list query of each level and the
// opening of the list on the code lists.
#include "obol/obolsql.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Recordset;
}

namespace obol {

// "SELECT * FROM NALOGI ..." of a level. `dnFilter` is the user's cost-centre condition on
// NALOGI's columns (kept whole in parentheses),
// `dejavnost` the activity condition (used at "Analitično" only), `n` the length of "Zbirno".
QString levelListQuery(Level level, const QString &dnFilter, const QString &dejavnost, int n);

// The list opened on cnTol (client-side, static, optimistic).
std::shared_ptr<db::Recordset> openLevelList(const QString &sql);

// The numeric value of nzbir's text (Val: "4" gives 4, "x" gives 0); a number no Integer holds
// gives 0. The windows build only with a text zbirRefusal accepted.
int zbirLength(const QString &nzbir);
bool zbirHeld(const QString &nzbir);
// The number of characters of "Zbirno" as a user typed it, by the one rule of typed numbers: a
// whole number from 1 to the longest cost-centre code (15) is taken (nullopt); anything else
// ("abc", "", "99999999999999999999", "1E400", "0", "2,5") gives the message that refuses it by
// the field's name.
std::optional<QString> zbirRefusal(const QString &nzbir);
inline constexpr int kLongestCode = 15;

} // namespace obol

namespace obol {

// The list of active cost centres (Kreiraj_naloge): each code of the statement with a non-zero
// amount, once and in code order, with its description from the code list (a blank when it has
// none). `dejavnost` is "2" when "Javne službe" is unticked, "1" when "Tržne dejav." is, else
// empty: only codes with that third character. `codes` are the user's cost centres
// (core::restrictedCostCentres(); nothing for every cost centre): the statement's rows hold only
// the code, so any condition of the user on the code list's columns limits them the same way.
std::shared_ptr<db::Recordset> kreirajNaloge(db::Recordset &rsObol, const std::optional<QStringList> &codes,
                                             const QString &dejavnost);

} // namespace obol
