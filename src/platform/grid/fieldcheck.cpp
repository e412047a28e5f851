/*
 * Judges text typed for a database column or a free-standing box, and turns a refusal into a
 * message and a return of the focus. For a column, checkTyped reads the text by the column's type
 * and yields a FieldFault, faultMessage words it, and typedValue gives the value to store once the
 * text was accepted. checkTypedSum is a second step after checkTyped, as it reads the column's
 * table through the recordset's connection. Boxes without a column go through the same number
 * reader with a type or limits given by the caller. The refusals end in refuseTyped, which shares
 * one flag with TakingFocusBack so that focus checks can stand aside.
 */
#include "platform/grid/fieldcheck.h"

#include "platform/db/ado.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <cmath>
#include <limits>

namespace grid {
namespace {

// Both ends belong to the range: a value equal to low or high is accepted.
struct Range {
    double low, high;
};

// The values an integer or a floating column holds; nullopt-like {0,0} for no limit.
bool rangeOf(int type, Range &r)
{
    // False leaves r as it was and means no limit is tested here. That is the case for adBigInt,
    // adDouble, adDecimal and adNumeric, where only the number reader can report a value as out of
    // range.
    switch (type) {
    case db::adTinyInt: r = {-128, 127}; return true;
    case db::adUnsignedTinyInt: r = {0, 255}; return true;
    case db::adSmallInt: r = {-32768, 32767}; return true;
    case db::adInteger: r = {-2147483648.0, 2147483647.0}; return true;
    case db::adSingle: r = {-3.402823e38, 3.402823e38}; return true;
    case db::adCurrency: r = {-922337203685477.0, 922337203685477.0}; return true;
    default: return false;
    }
}

bool isIntegerColumn(int type)
{
    // adBigInt counts as whole although rangeOf has no limits for it, so its values are rounded
    // but not compared with a range.
    return type == db::adTinyInt || type == db::adUnsignedTinyInt || type == db::adSmallInt || type == db::adInteger
           || type == db::adBigInt;
}

QString numberText(double v)
{
    // Fixed notation with no decimals keeps a limit readable: the default format of
    // QString::number would show 2147483647 as 2.14748e+09.
    return QString::number(v, 'f', 0);
}

} // namespace

bool isNumberColumn(int type)
{
    switch (type) {
    case db::adTinyInt:
    case db::adUnsignedTinyInt:
    case db::adSmallInt:
    case db::adInteger:
    case db::adBigInt:
    case db::adSingle:
    case db::adDouble:
    case db::adCurrency:
    case db::adDecimal:
    case db::adNumeric:
        return true;
    default:
        return false;
    }
}

bool isDateColumn(int type)
{
    return type == db::adDate || type == db::adDBDate || type == db::adDBTimeStamp;
}

long textLimitOf(const db::ColumnDef &def)
{
    // Zero means that no length is tested, not that no character fits. A column without a base
    // table, such as a computed one, has no declared length to hold the text to.
    if (def.type != db::adVarWChar || def.baseTable.isEmpty() || def.definedSize <= 0)
        return 0;
    return def.definedSize;
}

FieldFault checkTyped(const QString &text, const db::ColumnDef &def)
{
    // Numbers and dates are read from the trimmed text, while the length test further down counts
    // the text as typed, outer spaces included.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return FieldFault::None;
    if (isNumberColumn(def.type)) {
        const vb::NumberRead n =
            vb::readNumber(t, def.type == db::adCurrency ? vb::NumberType::Currency : vb::NumberType::Double);
        // The reader's fault is settled first, so number() is used only for a text that was read
        // whole.
        if (n.fault != vb::NumberFault::None)
            return n.fault == vb::NumberFault::OutOfRange ? FieldFault::OutOfRange : FieldFault::NotNumber;
        Range r{};
        // Whole-number columns round as they store (a half to the even neighbour).
        const double stored = isIntegerColumn(def.type) ? vb::Round(n.number()) : n.number();
        // The rounded value is compared, not the typed one. For adSmallInt, 32767.4 becomes 32767
        // and is accepted, 32767.5 becomes 32768 and is refused, while -32768.5 goes to the even
        // -32768 and is accepted.
        if (rangeOf(def.type, r) && (stored < r.low || stored > r.high))
            return FieldFault::OutOfRange;
        return FieldFault::None;
    }
    if (isDateColumn(def.type)) {
        // A year out of range keeps a fault of its own, because the user gets another message for
        // it than for a text that is no date.
        switch (vb::readTypedDate(t).fault) {
        case vb::TypedDateFault::None:
        case vb::TypedDateFault::Empty:
            return FieldFault::None;
        case vb::TypedDateFault::YearOutOfRange:
            return FieldFault::DateOutOfRange;
        case vb::TypedDateFault::NotDate:
            break;
        }
        return FieldFault::NotDate;
    }
    if (const long limit = textLimitOf(def); limit > 0 && text.size() > limit)
        return FieldFault::TooLong;
    return FieldFault::None;
}

FieldFault checkTypedSum(const QString &text, const db::Recordset &rs, int field)
{
    const QString t = text.trimmed();
    const db::ColumnDef &def = rs.fieldDef(field);
    // A sum is judged only for a type that guardsSums names and when table, column and connection
    // are all known; otherwise the answer is None, which here means not judged.
    if (t.isEmpty() || !db::guardsSums(def.type) || def.baseTable.isEmpty() || def.baseColumn.isEmpty()
        || !rs.ActiveConnection())
        return FieldFault::None;
    const vb::NumberRead n =
        vb::readNumber(t, def.type == db::adCurrency ? vb::NumberType::Currency : vb::NumberType::Double);
    if (n.fault != vb::NumberFault::None)
        return FieldFault::None; // checkTyped's to refuse
    // The schema is put before the table only when it is neither empty nor "main" in any letter
    // case: schema "a" and table "t" give "a.t", while "MAIN" and "t" give "t".
    const QString table = def.baseSchema.isEmpty() || def.baseSchema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
                              ? def.baseTable
                              : def.baseSchema + QLatin1Char('.') + def.baseTable;
    try {
        // The sums read from the table already contain the row's stored amount, so it is passed
        // along to be replaced. It stays 0 when there is no current row or the field holds Null or
        // nothing, and the typed number then counts as a pure addition.
        double before = 0;
        if (!rs.EOF() && !rs.BOF()) {
            const vb::Variant stored = rs.originalFieldValue(field);
            if (!stored.isNull() && !stored.isEmpty())
                before = stored.toDouble();
        }
        const db::ColumnSums sums = db::readColumnSums(rs.ActiveConnection(), table, def.baseColumn);
        return db::sumsHeldAfter(sums, before, n.number(), def.type) ? FieldFault::None : FieldFault::OutOfRange;
    } catch (const vb::Error &) {
        // A vb::Error from reading the row or the table counts as no fault, so a failed query does
        // not keep the user from leaving the field.
        return FieldFault::None;
    }
}

QString faultMessage(FieldFault fault, const QString &fieldName, const QString &text, const db::ColumnDef &def)
{
    switch (fault) {
    case FieldFault::None:
        return {};
    case FieldFault::NotNumber:
        return QStringLiteral("Polje \"%1\" mora vsebovati število!").arg(fieldName);
    case FieldFault::OutOfRange: {
        Range r{};
        rangeOf(def.type, r);
        // Whole-number columns name both limits, so 300 typed for adUnsignedTinyInt is answered
        // with 0 and 255. The others get the shorter message, since their limits would be long
        // rows of digits.
        if (isIntegerColumn(def.type))
            return QStringLiteral("Število v polju \"%1\" mora biti med %2 in %3!")
                .arg(fieldName, numberText(r.low), numberText(r.high));
        return tooLargeMessage(fieldName);
    }
    case FieldFault::NotDate:
        return vb::typedDateRefusal({vb::TypedDateFault::NotDate, {}}, fieldName, text);
    case FieldFault::DateOutOfRange:
        return vb::typedDateRefusal({vb::TypedDateFault::YearOutOfRange, {}}, fieldName, text);
    case FieldFault::TooLong:
        return QStringLiteral("Polje \"%1\" sprejme največ %2 znakov!").arg(fieldName).arg(textLimitOf(def));
    }
    return {};
}

vb::Variant typedValue(const QString &text, const db::ColumnDef &def)
{
    // The same reader as in checkTyped supplies the date, so the stored day is the one that was
    // checked. A text it does not accept falls through and is handed on as text, or as Null when
    // empty.
    if (isDateColumn(def.type)) {
        const vb::TypedDate d = vb::readTypedDate(text.trimmed());
        if (d.ok())
            return vb::Variant(d.date);
    }
    return text.isEmpty() ? vb::Variant::null() : vb::Variant(text);
}

QString tooLargeMessage(const QString &fieldName)
{
    return QStringLiteral("Število v polju \"%1\" je preveliko!").arg(fieldName);
}

FieldFault checkTypedNumber(const QString &text, vb::NumberType type)
{
    // Unlike checkTyped, this neither trims the text nor accepts an empty one by itself; both are
    // left to the number reader.
    switch (vb::readNumber(text, type).fault) {
    case vb::NumberFault::None: return FieldFault::None;
    case vb::NumberFault::OutOfRange: return FieldFault::OutOfRange;
    case vb::NumberFault::NotNumber: break;
    }
    return FieldFault::NotNumber;
}

bool refuseTooLarge(QWidget *box, const QString &text, const QString &fieldName, vb::NumberType type,
                    const QString &title)
{
    if (checkTypedNumber(text, type) != FieldFault::OutOfRange)
        return false;
    refuseTyped(box, tooLargeMessage(fieldName), title);
    return true;
}

WholeNumber typedWholeNumber(const QString &text, const QString &fieldName, int lo, int hi)
{
    const vb::NumberRead n = vb::readNumber(text.trimmed(), vb::NumberType::Double);
    // NotNumber is sorted out first, so whatever is still not ok below is a number too large for a
    // double. The empty column definition is enough because the NotNumber message does not look at
    // it.
    if (n.fault == vb::NumberFault::NotNumber)
        return {std::nullopt, faultMessage(FieldFault::NotNumber, fieldName, text, {})};
    if (!n.ok())
        return {std::nullopt, tooLargeMessage(fieldName)};
    const double v = n.number();
    // The limits are tested on the double, before the cast, because converting a double outside
    // the range of int is undefined. With limits 1 and 6, 3.0 gives 3, while 2.5 fails the floor
    // test and 7 the upper limit.
    if (v != std::floor(v) || v < lo || v > hi)
        return {std::nullopt,
                QStringLiteral("Število v polju \"%1\" mora biti med %2 in %3!").arg(fieldName).arg(lo).arg(hi)};
    return {static_cast<int>(v), {}};
}

std::optional<QString> wholeNumberRefusal(const QString &text, const QString &fieldName, int lo, int hi)
{
    const WholeNumber n = typedWholeNumber(text, fieldName, lo, hi);
    // The sense is reversed here: a value means accepted and returns nullopt, so a caller that
    // finds a string in the result has a refusal to show.
    if (n.value)
        return std::nullopt;
    return n.refusal;
}

QString boxText(const QWidget *box)
{
    // qobject_cast gives null for a null box as well as for another class, so both end in the
    // empty text below.
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->text();
    return {};
}

std::optional<double> typedLeadingNumber(QWidget *box, const QString &fieldName, vb::NumberType type,
                                         const QString &title)
{
    const vb::NumberRead n = vb::readNumber(boxText(box), type, vb::NumberSyntax::Leading);
    if (n.ok())
        return n.number();
    refuseTyped(box, tooLargeMessage(fieldName), title);
    return std::nullopt;
}

namespace {
// One flag serves the whole program, because the box that must skip its check is a different
// widget from the one taking the focus back.
bool focusGoingBack = false;
} // namespace

bool takingFocusBack() { return focusGoingBack; }
// The former value is kept and put back, so an inner guard that ends inside an outer one leaves
// the flag true.
TakingFocusBack::TakingFocusBack() : was_(focusGoingBack) { focusGoingBack = true; }
TakingFocusBack::~TakingFocusBack() { focusGoingBack = was_; }

void refuseTyped(QWidget *box, const QString &message, const QString &title)
{
    // The message comes before the focus change: the dialog takes the focus itself, and the box
    // must have it once the dialog is closed.
    ui::prompter().msgBox(message, ui::vbOKOnly | ui::vbExclamation, title);
    if (!box)
        return;
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    // A combo box that is not editable has no line edit; edit then stays null and the combo box
    // itself takes the focus, with nothing to select.
    if (!edit)
        if (auto *combo = qobject_cast<QComboBox *>(box))
            edit = combo->lineEdit();
    QWidget *target = edit ? edit : box;
    {
        // setFocus can run the focus handlers of the other widgets before it returns, so the guard
        // must enclose the call. The block ends it right after, and later focus changes are
        // checked as usual.
        const TakingFocusBack back;
        target->setFocus();
    }
    if (edit)
        edit->selectAll();
}

} // namespace grid
