#pragma once
// The mass printout's sheets: the cost centres chosen by range, level and print mark, and the
// statement lines of a sheet (the kinds against the sheet's cost centres, with the revenue,
// expense and result lines) built over an amount function.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace obolprint {

// The query of the cost centres from..to: Check1 "Enomestni", Check2 "Zbirni", Check3
// "Analitični" count as set for any value but 0, Check4 "Samo izbrani" only for 1.
QString rangeQuery(const QString &from, const QString &to, int check1, int check2, int check3, int check4);

struct Kind {
    QString vsp, opis, po, tip, izbran;
};

// The kinds of the selected variant in the printout's order: revenue kinds first, each side by
// code; under the municipal-utility order by code with a group code after the longer codes of
// its group.
std::vector<Kind> loadKinds(bool komunalaOrder);

struct SheetLine {
    QString vsp, opis;
    std::vector<vb::Currency> z;
};

// The amount of a kind for a cost centre of the sheet.
using AmountFn = std::function<vb::Currency(const QString &vsp, const QString &strm)>;

struct SheetOptions {
    bool subtotals = false; // kinds of TIP "V" sum their group (the cumulative dialog)
    bool komunala = false;  // the municipal-utility builder: sections, every kind printed
};

std::vector<SheetLine> buildSheet(const std::vector<Kind> &kinds, const QStringList &centres, const AmountFn &amount,
                                  const SheetOptions &options);

// The sheet as the report printer's recordset: VSP, Opis, Z1..Zn.
std::shared_ptr<db::Recordset> sheetRecordset(const std::vector<SheetLine> &lines, int n);

// The statement sum of a kind for a cost centre (a code of up to four characters stands for
// every cost centre that begins with it); the cumulative table is limited to the months m1..m2.
QString amountQuery(const QString &imetab, const QString &vsp, const QString &strm, bool cumulative,
                    const QString &m1, const QString &m2);

// Sums through amountQuery on the own database, one prepared statement per query text.
class AmountReader {
public:
    AmountReader(QString imetab, bool cumulative, QString m1, QString m2);
    vb::Currency operator()(const QString &vsp, const QString &strm) const;

private:
    QString imetab_, m1_, m2_;
    bool cumulative_;
    // The rows of the user's cost centres only: a group sums only the members the user may see.
    QString own_;
};

} // namespace obolprint
