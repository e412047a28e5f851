/*
 * Turns the text of a code field into what a picker list needs. The two search functions only
 * build filter and sort strings, which applyQuery then sets on the list; positionList sets the
 * order itself and moves to a row. Typed text enters a criterion through sqlText or db::likeText,
 * because it stands between single quotes there.
 */
#include "ledger_reports/pickerqueries.h"

#include "ledger_reports/requestcommon.h"

#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"

namespace ledger_reports {

PickerQuery partnerSearch(const QString &fieldText)
{
    QString rest = fieldText.trimmed();
    bool byCode = false;
    if (rest.startsWith(QLatin1Char('#'))) {
        rest.remove(0, 1);
        byCode = true;
    } else if (rest.startsWith(QLatin1Char('?'))) {
        rest.remove(0, 1);
    }
    PickerQuery q;
    if (!filled(rest))
        return q;
    QString search = rest;
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // The group part ends at the first blank and the rest goes through the same code or name test:
    // "ab 12" gives Skupina LIKE '*ab*' and Šifra >='12', sorted by Šifra.
    if (blank >= 0) {
        q.filter = QStringLiteral("Skupina LIKE '*") + db::likeText(rest.left(blank)) + QStringLiteral("*' and ");
        search = rest.mid(blank + 1);
    }
    const QString text = search.trimmed();
    if (byCode || (!text.isEmpty() && text.at(0).isDigit())) {
        q.filter += QStringLiteral("Šifra >='") + sqlText(text) + QStringLiteral("' ");
        q.sort = QStringLiteral("Šifra");
    } else {
        // The length is that of the name part alone: "ab nov" still compares with >=, "ab nova"
        // searches names containing "nova".
        if (text.size() > 3)
            q.filter += QStringLiteral(" NAZIV LIKE '*") + db::likeText(text) + QStringLiteral("*' ");
        else
            q.filter += QStringLiteral(" NAZIV >='") + sqlText(text) + QStringLiteral("' ");
        q.sort = QStringLiteral("naziv");
    }
    return q;
}

PickerQuery costCentreSearch(const QString &fieldText)
{
    PickerQuery q;
    if (!filled(fieldText)) {
        q.sort = QStringLiteral("Nalog");
        return q;
    }
    const QString text = fieldText.trimmed();
    if (vb::IsNumeric(vb::Variant(text))) {
        q.filter = QStringLiteral("Nalog  LIKE '%") + db::likeText(text) + QStringLiteral("%' ");
        q.sort = QStringLiteral("Nalog");
    } else {
        q.filter = QStringLiteral("Opis >='") + sqlText(text) + QStringLiteral("' ");
        q.sort = QStringLiteral("Opis");
    }
    return q;
}

void positionList(db::Recordset &list, const QString &column, const QString &fieldText)
{
    list.setFilter(QString());
    list.setSort(column);
    if (list.EOF() && list.BOF())
        return;
    // Find searches forward from the current row, so it has to start at the first one.
    list.MoveFirst();
    list.Find(column + QStringLiteral(" >='") + sqlText(fieldText.trimmed()) + QStringLiteral("' "));
    if (list.EOF())
        list.MoveFirst();
}

void applyQuery(db::Recordset &list, const PickerQuery &q)
{
    list.setFilter(q.filter);
    list.setSort(q.sort);
    if (!(list.EOF() && list.BOF()))
        list.MoveFirst();
}

} // namespace ledger_reports
