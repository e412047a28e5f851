#pragma once
// The fixed-layout report: thirteen numbered lines per cost centre (revenues, costs by group,
// value added and the result) over whole months of OBOL_KUMULATIVNI.
//
//   auto params = obolprint::fixedReportParams("15.01.2012", "10.03.2012", "12", "12010");
//   auto rs = obolprint::kreirajRS(params); // zap, NALOG, TIP, AOP, Opis, Znesek
#include "platform/vb/variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace obolprint {

// Elements 0 to 6: the header, the range codes, the months "yyyymm" of the two dates; 5 and 6
// empty.
std::vector<vb::Variant> fixedReportParams(const QString &od, const QString &dd, const QString &from,
                                           const QString &to);

// Puts elements 1 to the last into "#P<i>#", once, from left to right: every text (all are values
// here, also one that begins with "&") between single quotes, its own quotes doubled, followed by
// one blank. Empty elements leave their placeholders.
QString PARVSQL(const QString &sql, const std::vector<vb::Variant> &params);

// The sum of a summed line (1, 3 to 9) for the cost centre and every cost centre whose code
// begins with it, over the months of the parameters; 0 when nothing matches.
vb::Currency Faop(int line, const QString &tnalog, const std::vector<vb::Variant> &params);
// The query text of a summed line, before the placeholders are put in.
QString faopSql(int line, const QString &tnalog, const std::vector<vb::Variant> &params);

// The report lines of every cost centre of the range (or of the one cost centre when the upper
// end is empty).
std::shared_ptr<db::Recordset> kreirajRS(const std::vector<vb::Variant> &params);

} // namespace obolprint
