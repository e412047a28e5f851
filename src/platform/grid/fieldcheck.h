#pragma once
// The one check of what a user typed into a box or a grid cell before it goes into a column:
// every editor and every data grid refuses a typed value by the same rule.
//
//  - a number column takes a text that reads as a number under the regional settings ("12,5"),
//    and only one the column can hold (a small integer column no 40000): the value is refused
//    whole, never cut to the digits that fitted while it was typed;
//  - a date column takes a text the one reader of typed dates takes (vb/typeddate.h: "1.2.2026",
//    never "32.13.2026", ".06.2026" or "15.11.202"), and stores the date that reader read;
//  - a text column takes no more characters than its declared length;
//  - an empty text is always taken (it stands for an empty field).
//
//   if (auto fault = grid::checkTyped(text, def); fault != grid::FieldFault::None)
//       grid::refuseTyped(box, grid::faultMessage(fault, "Cassaskonto dni", text, def));
#include "platform/db/rowdata.h"
#include "platform/vb/numberread.h"
#include "platform/vb/typeddate.h"

#include <QString>

#include <optional>

class QWidget;

namespace db {
class Recordset;
}

namespace grid {

enum class FieldFault { None, NotNumber, OutOfRange, NotDate, TooLong, DateOutOfRange };

bool isNumberColumn(int adoType);
bool isDateColumn(int adoType);
// A text column whose declared length the database holds it to (0: no limit).
long textLimitOf(const db::ColumnDef &def);

FieldFault checkTyped(const QString &text, const db::ColumnDef &def);
// The value a text checkTyped took goes into its column as: for a date column the date the reader
// of typed dates read (never a second reading of the text by the column), else the text; an
// empty text is Null.
vb::Variant typedValue(const QString &text, const db::ColumnDef &def);
// A number typed into the current row of `rs` for its field `field`, already taken by
// checkTyped: OutOfRange when the amounts stored in the column's table could no longer all be
// summed with it in place of the row's stored amount (platform/db/columnsums.h), else None. A
// column of no table, or a table that cannot be read, is not judged here.
FieldFault checkTypedSum(const QString &text, const db::Recordset &rs, int field);

// The message that names the field (its caption as the user sees it).
QString faultMessage(FieldFault fault, const QString &fieldName, const QString &text, const db::ColumnDef &def);

// A number typed into a box that stands for no column, held in `type`: None, NotNumber, or
// OutOfRange for one the type cannot hold ("99999999999999999999" as an amount, "1E400").
FieldFault checkTypedNumber(const QString &text, vb::NumberType type);
// "Število v polju "<field>" je preveliko!"
QString tooLargeMessage(const QString &fieldName);
// A typed number `type` cannot hold is refused by the field's name (the focus back in the box):
// true. Any other text is the caller's to judge: false.
bool refuseTooLarge(QWidget *box, const QString &text, const QString &fieldName, vb::NumberType type,
                    const QString &title = QStringLiteral("NAPAKA!"));

// A whole number from `lo` to `hi` typed into a box that stands for no column (a count of places):
// nullopt when the text is one, else the message that refuses it by the field's name ("abc", an
// empty text, "2,5", "0", "99999999999999999999", "1E400" are all refused).
std::optional<QString> wholeNumberRefusal(const QString &text, const QString &fieldName, int lo, int hi);
// The same reading, giving the number the check took: the one reader of such a box, for the check
// and for the code that acts on the value ("3,0", "&H3" and "0,3e1" are 3 for both).
struct WholeNumber {
    std::optional<int> value;
    QString refusal; // when there is no value
};
WholeNumber typedWholeNumber(const QString &text, const QString &fieldName, int lo, int hi);

// The text of a box that takes text: a line edit, an editable combo box, a spin box.
QString boxText(const QWidget *box);
// The leading number of a box's text as Val reads it ("12abc" is 12, "abc" is 0). A number `type`
// cannot hold ("1E400", "-1E400", "NaN") is refused by the field's name, the focus back in the
// box: nullopt. The one reader of the print dialogs' and parameter boxes' numbers.
std::optional<double> typedLeadingNumber(QWidget *box, const QString &fieldName,
                                         vb::NumberType type = vb::NumberType::Double,
                                         const QString &title = QStringLiteral("NAPAKA!"));

// Shows the message (under the window's error title) and gives the box the focus back with its
// text selected.
void refuseTyped(QWidget *box, const QString &message, const QString &title = QStringLiteral("NAPAKA!"));

// While a box that refused its value takes the focus back, a box the focus passed through meanwhile
// is left without its own check (two boxes holding refused values would otherwise take the focus
// from each other without end). Held around the focus change by the refusing box.
bool takingFocusBack();
class TakingFocusBack {
public:
    TakingFocusBack();
    ~TakingFocusBack();
    TakingFocusBack(const TakingFocusBack &) = delete;
    TakingFocusBack &operator=(const TakingFocusBack &) = delete;

private:
    bool was_;
};

} // namespace grid
