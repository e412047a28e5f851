/*
 * Keeps the filter conditions of each slot and turns a field, an operator and a value into filter
 * text. For a typed condition the dialog first asks valueRefusal(), then calls buildCondition(),
 * which gets operator and literal from conditionParts() and files the result through store(). The
 * conditions in use are places 0 to filterConditionCount - 1, and texts beyond them are leftovers
 * that nobody reads. Undoing therefore only lowers the count and joins the remaining places again.
 */
#include "dialogs/filterslots.h"

#include "platform/db/ado.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/fieldcheck.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/str.h"

#include <algorithm>

namespace dialogs {

namespace {

std::array<FilterSlot, kFilterSlots> &slotTable()
{
    static std::array<FilterSlot, kFilterSlots> s;
    return s;
}

// adBSTR counts as a date here, while the find search groups it with the texts; the two lists are
// separate, so a change to one does not reach the other.
bool isFilterDateType(int t)
{
    return t == db::adDate || t == db::adBSTR || t == db::adDBTimeStamp;
}

// Stores a condition at the slot's next place and returns the filter text up to it.
QString store(FilterSlot &s, const QString &condition)
{
    // With 2 conditions the new one goes to place 2 and the count becomes 3. With all 41 in use
    // place 40 is overwritten and the count stays 41.
    const int place = std::min(s.filterConditionCount, kFilterConditions - 1);
    s.filterConditions[static_cast<size_t>(place)] = condition;
    s.filterConditionCount = std::min(place + 1, kFilterConditions);
    return conditionsText(s, place);
}

} // namespace

FilterSlot *filterSlot(int ast)
{
    if (ast < 0 || ast >= kFilterSlots)
        return nullptr;
    return &slotTable()[static_cast<size_t>(ast)];
}

void resetFilterSlots()
{
    // The slots are emptied in place, so pointers already handed out by filterSlot() stay valid.
    for (FilterSlot &s : slotTable())
        s = FilterSlot{};
}

bool isFilterTextType(int t)
{
    switch (t) {
    case db::adError: // 10
    case db::adVariant: // 12
    case db::adChar: case db::adWChar: case db::adVarChar: case db::adLongVarChar:
    case db::adVarWChar: case db::adLongVarWChar:
        return true;
    default:
        return false;
    }
}

QString filterLiteral(int adoType, const QString &value)
{
    if (isFilterDateType(adoType)) {
        // A text that is no date (a "#" in it would end the literal) goes in as a text, which
        // the filter refuses for a date field rather than read the rest as conditions.
        if (!vb::IsDate(vb::Variant(value)))
            return db::sqlQuoted(value);
        return QStringLiteral("#") + value + QStringLiteral("#");
    }
    if (isFilterTextType(adoType))
        return db::sqlQuoted(value);
    // The number is read by the regional settings but written with a point: where the comma is the
    // decimal sign, "2,5" gives 2.5.
    try {
        return vb::Str(vb::CDbl(vb::Variant(value)));
    } catch (const vb::Error &) {
        return QString();
    }
}

std::optional<QString> valueRefusal(int adoType, const QString &field, const QString &value)
{
    // These types have no number to check; for a date field filterLiteral() deals with a text that
    // is no date.
    if (adoType == -1 || isFilterDateType(adoType) || isFilterTextType(adoType))
        return std::nullopt;
    db::ColumnDef def;
    def.name = field;
    def.type = adoType;
    grid::FieldFault fault = grid::checkTyped(value, def);
    // An empty value that checkTyped() lets pass is still refused, because a condition needs a
    // number to compare with.
    if (fault == grid::FieldFault::None && value.trimmed().isEmpty())
        fault = grid::FieldFault::NotNumber;
    if (fault == grid::FieldFault::None)
        return std::nullopt;
    return grid::faultMessage(fault, field, value, def);
}

ConditionParts conditionParts(int adoType, const QString &operacija, const QString &value)
{
    ConditionParts p;
    p.literal = filterLiteral(adoType, value);
    // On a text field "=" with "Nov" gives Like 'Nov%' and "==" gives = 'Nov'. On a number field
    // "=" falls through to the last branch and stays as typed.
    if (operacija == QStringLiteral("=") && isFilterTextType(adoType)) {
        p.op = QStringLiteral("Like");
        // The rows that begin with the value: "%' " in place of the closing apostrophe (and the
        // blanks before it), unless the value ends in "%" already. Any other wildcard or quote
        // of the value stands for itself.
        if (value.endsWith(QLatin1Char('%'))) {
            // The typed "%" is cut off before likeText() and put back after it, so it remains a
            // wildcard: "Nov%" gives 'Nov%'.
            p.literal = QStringLiteral("'") + db::likeText(value.chopped(1)) + QStringLiteral("%'");
        } else {
            qsizetype end = value.size();
            while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
                --end;
            p.literal = QStringLiteral("'") + db::likeText(value.left(end)) + QStringLiteral("%' ");
        }
    } else if (operacija == QStringLiteral("==")) {
        p.op = QStringLiteral("=");
    } else {
        p.op = operacija;
    }
    return p;
}

QString conditionsText(const FilterSlot &s, int last)
{
    QString t;
    // A last of -1 gives an empty text, and the second bound keeps a larger one inside the array.
    for (int i = 0; i <= last && i < kFilterConditions; ++i)
        t += s.filterConditions[static_cast<size_t>(i)];
    return t;
}

QString buildCondition(FilterSlot &s, const QString &sqlText, int adoType, const QString &field,
                       const QString &operacija, const QString &value, const QString &logical)
{
    QString joining;
    // A filter text emptied by hand drops the slot's earlier conditions too, so the new one goes
    // to place 0 without an operator.
    if (sqlText.isEmpty() || s.filterConditionCount == 0)
        s.filterConditionCount = 0;
    else
        joining = logical + QStringLiteral(" ");
    const ConditionParts p = conditionParts(adoType, operacija, value);
    // For a text field Ime, "=" and "Nov" the first condition is " Ime Like 'Nov%' "; a second one
    // joined by AND begins with "AND  " and its field name.
    const QString condition = joining + QStringLiteral(" ") + field + QStringLiteral(" ") + p.op + QStringLiteral(" ") + p.literal;
    return store(s, condition);
}

QString undoCondition(FilterSlot &s, bool &cleared)
{
    // From 3 conditions the count drops to 2 and places 0 and 1 are joined; the removed one takes
    // its operator with it. From 1 or 0 it ends at 0 and cleared is set.
    s.filterConditionCount -= 1;
    if (s.filterConditionCount <= 0) {
        s.filterConditionCount = 0;
        cleared = true;
        return QString();
    }
    cleared = false;
    return conditionsText(s, s.filterConditionCount - 1);
}

QString replaceWithSaved(FilterSlot &s, const QString &saved)
{
    s.filterConditions[0] = saved;
    // The whole saved text counts as one condition, however many it contains, so a single undo
    // clears the filter.
    s.filterConditionCount = 1;
    return saved;
}

QString addSaved(FilterSlot &s, const QString &sqlText, const QString &logical, const QString &saved)
{
    QString piece = saved;
    if (!sqlText.trimmed().isEmpty())
        piece = QStringLiteral(" ") + logical + QStringLiteral(" ") + saved;
    const int place = std::min(s.filterConditionCount, kFilterConditions - 1);
    s.filterConditions[static_cast<size_t>(place)] = piece;
    s.filterConditionCount = std::min(place + 1, kFilterConditions);
    // Unlike buildCondition(), this extends the text shown, so changes typed into it by hand are
    // kept.
    return sqlText + piece;
}

bool greaterThanBlank(const QString &s)
{
    // An empty text and a single blank give false, "Ime" gives true; PreveriSQL() uses this to
    // tell whether a sort was entered.
    return QString::compare(s, QStringLiteral(" "), Qt::CaseSensitive) > 0;
}

} // namespace dialogs
