/*
 * Turns the text typed in a picker field into the filter and sort of its list. A search is a lower
 * bound (>=) sorted on the same column, so the list starts at the first entry not below the text
 * and runs on from there. The text goes through sqlText before it is set between quotes.
 */
#include "sales_reports/pickers.h"

#include "ledger_reports/requestcommon.h"

namespace sales_reports {

using ledger_reports::filled;
using ledger_reports::PickerQuery;

// "12" gives Šifra >='12', "#38" gives Koda >='38', and "?7up" gives naziv >='7up'. The first
// character is kept from before the prefix is cut, so the 7 after "?" does not turn the last one
// into a code search. A lone "#" or "?" returns the empty query.
PickerQuery articlePickerQuery(const QString &typed)
{
    QString t = typed;
    // An empty text has no character 0 to read; the null QChar used instead is neither a digit nor
    // a prefix.
    const QChar first = t.isEmpty() ? QChar() : t.at(0);
    const bool byKoda = first == QLatin1Char('#');
    if (byKoda || first == QLatin1Char('?'))
        t = t.mid(1);
    PickerQuery q;
    if (!filled(t))
        return q;
    const QString v = ledger_reports::sqlText(t.trimmed());
    if (first.isDigit()) {
        q.filter = QStringLiteral("Šifra >='%1' ").arg(v);
        q.sort = QStringLiteral("Šifra");
    } else if (byKoda) {
        q.filter = QStringLiteral("Koda >='%1' ").arg(v);
        q.sort = QStringLiteral("Koda");
    } else {
        q.filter = QStringLiteral("naziv >='%1' ").arg(v);
        q.sort = QStringLiteral("naziv");
    }
    return q;
}

// "!A5" searches Šifra from A5 on, where articlePickerQuery would take "A5" for a name.
PickerQuery issueArticlePickerQuery(const QString &typed)
{
    if (!typed.startsWith(QLatin1Char('!')))
        return articlePickerQuery(typed);
    const QString rest = typed.mid(1);
    PickerQuery q;
    if (filled(rest)) {
        q.filter = QStringLiteral("Šifra >='%1' ").arg(ledger_reports::sqlText(rest.trimmed()));
        q.sort = QStringLiteral("Šifra");
    }
    return q;
}

// The number test only chooses the column; the bound is quoted and so compared as text. An empty
// field drops the filter but still sorts by Nalog.
PickerQuery costCentrePickerQuery(const QString &typed)
{
    const QString t = typed.trimmed();
    PickerQuery q;
    bool numeric = false;
    t.toDouble(&numeric);
    if (!filled(typed)) {
        q.sort = QStringLiteral("Nalog");
    } else if (numeric) {
        q.filter = QStringLiteral("Nalog >='%1' ").arg(ledger_reports::sqlText(t));
        q.sort = QStringLiteral("Nalog");
    } else {
        q.filter = QStringLiteral("Opis >='%1' ").arg(ledger_reports::sqlText(t));
        q.sort = QStringLiteral("Opis");
    }
    return q;
}

} // namespace sales_reports
