#include "dialogs/findsearch.h"

#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/fieldcheck.h"
#include "platform/vb/convert.h"
#include "platform/vb/str.h"
#include "platform/vb/typeddate.h"

namespace dialogs {

namespace {

bool isTextType(int t)
{
    switch (t) {
    case db::adBSTR: case db::adChar: case db::adWChar: case db::adVarChar: case db::adLongVarChar:
    case db::adVarWChar: case db::adLongVarWChar:
        return true;
    default:
        return false;
    }
}

bool isDateType(int t)
{
    return t == db::adDate || t == db::adDBDate || t == db::adDBTimeStamp;
}

// A move the recordset's listener refused: the search ends where it is, without a word of its own.
struct MoveRefused {};

// Runs a Find; a refused criterion is no match. True when a row was found.
bool tryFind(db::Recordset &rs, const QString &criterion, long skip, int direction, const vb::Variant &start)
{
    try {
        rs.Find(criterion, skip, direction, start);
    } catch (const vb::Error &e) {
        if (e.number() == db::adoerr::OperationCancelled)
            throw MoveRefused{};
        return false;
    }
    return !rs.EOF() && !rs.BOF();
}

} // namespace

QString findCriterion(int adoType, const QString &field, const QString &text)
{
    if (isTextType(adoType)) {
        // The text typed is the beginning of a value: its wildcards and quotes stand for themselves.
        return field + QStringLiteral(" LIKE '") + db::likeText(text) + QStringLiteral("*'");
    }
    if (adoType == db::adBoolean) {
        const QString first = text.left(1).toUpper();
        return first == QStringLiteral("D") || first == QStringLiteral("T") ? field + QStringLiteral(" = TRUE")
                                                                            : field + QStringLiteral(" = false ");
    }
    // Numbers and dates as the user types them (regional) go in a form the recordset reads; a
    // date is read by the one reader of typed dates, as every date field reads it.
    const QString t = text.trimmed();
    if (isDateType(adoType)) {
        const vb::TypedDate d = vb::readTypedDate(t);
        if (d.ok())
            return field + QStringLiteral(" = #") + vb::typedDateText(d.date) + QStringLiteral("#");
    } else {
        if (const auto n = vb::parseNumber(t))
            return field + QStringLiteral(" = ") + vb::Str(*n).trimmed();
    }
    return field + QStringLiteral(" = ") + text;
}

QString findTextRefusal(int adoType, const QString &fieldName, const QString &text)
{
    if (isTextType(adoType) || adoType == db::adBoolean)
        return {};
    // The check every grid cell and box of a column makes of a typed value.
    db::ColumnDef def;
    def.type = adoType;
    const grid::FieldFault fault = grid::checkTyped(text, def);
    if (fault == grid::FieldFault::None || fault == grid::FieldFault::TooLong)
        return {};
    return grid::faultMessage(fault, fieldName, text, def);
}

namespace {

// One search from the row after or before the current one; MoveRefused when the recordset may
// not leave its row.
bool findNext(db::Recordset &rs, const QString &field, const QString &text, int kam)
{
    int type = -1;
    try {
        type = rs.Fields(field).Type();
    } catch (const vb::Error &) {
        return false;
    }
    return tryFind(rs, findCriterion(type, field, text), 1, kam < 0 ? db::adSearchBackward : db::adSearchForward,
                   vb::Variant());
}

} // namespace

bool findFromCurrent(db::Recordset &rs, const QString &field, const QString &text, int kam)
{
    try {
        return findNext(rs, field, text, kam);
    } catch (const MoveRefused &) {
        return false;
    }
}

FindOutcome findInRecordset(db::Recordset &rs, const QString &field, const QString &text, const QString &direction)
{
    if (rs.State() != db::adStateOpen || (rs.BOF() && rs.EOF()))
        return FindOutcome::NothingToSearch;
    const bool known = direction == QLatin1String(kFindFromTop) || direction == QLatin1String(kFindFromBottom)
        || direction == QLatin1String(kFindDown) || direction == QLatin1String(kFindUp);
    if (!known)
        return FindOutcome::NothingToSearch;
    vb::Variant mark;
    bool marked = false;
    if (!rs.EOF() && !rs.BOF()) {
        try {
            mark = rs.Bookmark();
            marked = true;
        } catch (const vb::Error &) {
        }
    }
    bool found = false;
    int type = -1;
    try {
        type = rs.Fields(field).Type();
    } catch (const vb::Error &) {
        type = -2;
    }
    if (type != -2) try {
        const QString criterion = findCriterion(type, field, text);
        if (direction == QLatin1String(kFindFromTop))
            found = tryFind(rs, criterion, 0, db::adSearchForward, vb::Variant::lng(db::adBookmarkFirst));
        else if (direction == QLatin1String(kFindFromBottom))
            found = tryFind(rs, criterion, 0, db::adSearchBackward, vb::Variant::lng(db::adBookmarkLast));
        else if (direction == QLatin1String(kFindDown))
            found = findNext(rs, field, text, 1);
        else
            found = findNext(rs, field, text, -1);
    } catch (const MoveRefused &) {
        return FindOutcome::Refused;
    }
    if (found)
        return FindOutcome::Found;
    if (marked) {
        try {
            rs.setBookmark(mark);
        } catch (const vb::Error &) {
        }
    }
    return FindOutcome::NotFound;
}

} // namespace dialogs
