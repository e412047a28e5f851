/*
 * Turns text typed in a combo into the filter and sort order of its picker list. The first
 * character, a digit or one of the markers # and ?, decides in the partner and cost centre pickers
 * whether the code or the name is searched; the postal code picker tests the whole text. These
 * functions keep no state and run no query.
 */
#include "partners/pickerrules.h"

#include "partners/numbering.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"

namespace partners {

namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// Text before the first blank narrows the group and the rest is searched: "KUP NOVAK" asks for
// groups containing KUP and names containing NOVAK.
PickerQuery partnerPicker(const QString &typed, bool referent)
{
    PickerQuery q;
    QString t = typed.trimmed();
    const QChar h = t.isEmpty() ? QChar() : t.at(0);
    bool forced = false;
    if (h == QLatin1Char('#')) {
        forced = true;
        t.remove(0, 1);
    } else if (h == QLatin1Char('?')) {
        t.remove(0, 1);
    }
    if (!isFilled(t))
        return q;
    QString r = t;
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        q.filter = QStringLiteral("Skupina LIKE '*") + db::likeText(t.left(blank)) + QStringLiteral("*' and ");
        r = t.mid(blank + 1);
    }
    const QString rt = r.trimmed();
    // `h` is the character typed first, marker included. For "KUP 12" a payer is searched by code,
    // as the rest starts with a digit, while a referent is searched by name, as `h` is K.
    const bool byCode = forced || (referent ? isDigit(h) : (!r.isEmpty() && isDigit(r.at(0))));
    if (byCode) {
        q.filter += QStringLiteral("Šifra >='") + quoted(rt) + QStringLiteral("' ");
        q.sort = QStringLiteral("Šifra");
    } else {
        // From three characters on the text may stand anywhere in the name; shorter text only
        // starts the list at that point.
        if (rt.size() >= 3)
            q.filter += QStringLiteral(" NAZIV LIKE '*") + db::likeText(rt) + QStringLiteral("*' ");
        else
            q.filter += QStringLiteral("NAZIV >='") + quoted(rt) + QStringLiteral("' ");
        q.sort = QStringLiteral("naziv");
    }
    return q;
}

PickerQuery costCentrePicker(const QString &typed)
{
    PickerQuery q;
    QString t = typed.trimmed();
    const QChar h = t.isEmpty() ? QChar() : t.at(0);
    bool forced = false;
    if (h == QLatin1Char('#')) {
        forced = true;
        t.remove(0, 1);
    } else if (h == QLatin1Char('?')) {
        t.remove(0, 1);
    }
    if (!isFilled(t))
        return q;
    // "?12" searches the description, because `h` still holds the question mark; "#A1" searches
    // the code.
    if (forced || isDigit(h)) {
        q.filter = QStringLiteral("STRM >='") + quoted(t) + QStringLiteral("' ");
        q.sort = QStringLiteral("STRM");
    } else {
        q.filter = QStringLiteral("opis >='") + quoted(t) + QStringLiteral("' ");
        q.sort = QStringLiteral("opis");
    }
    return q;
}

PickerQuery postCodePicker(const QString &typed)
{
    PickerQuery q;
    const QString t = typed.trimmed();
    // Unlike the two pickers above, empty text still sets a sort order.
    if (!isFilled(typed)) {
        q.sort = QStringLiteral("Pošta");
    } else if (vb::IsNumeric(vb::Variant(typed))) {
        q.filter = QStringLiteral("Pošta >='") + quoted(t) + QStringLiteral("' ");
        q.sort = QStringLiteral("Pošta");
    } else {
        q.filter = QStringLiteral("kraj >='") + quoted(t) + QStringLiteral("' ");
        q.sort = QStringLiteral("Kraj");
    }
    return q;
}

PickerQuery placePicker(const QString &typed)
{
    PickerQuery q;
    if (isFilled(typed))
        q.filter = QStringLiteral("kraj >='") + quoted(typed.trimmed()) + QStringLiteral("' ");
    q.sort = QStringLiteral("Kraj");
    return q;
}

QString positionCriterion(const QString &column, const QString &typed)
{
    return column + QStringLiteral(" >='") + quoted(typed.trimmed()) + QStringLiteral("' ");
}

} // namespace partners
