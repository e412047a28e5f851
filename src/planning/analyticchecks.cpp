/*
 * Judges what is typed into a line's cell without touching a grid. A check returns a CellCheck
 * with the refusal, the converted date or the fields to copy, and the caller applies it. A code
 * check leaves the keyed list on the found row, from which the copies are then read. Two smaller
 * helpers turn a cell's text into a lookup filter and change or drop single typed characters.
 */
#include "planning/analyticchecks.h"

#include "core/lookups.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"

namespace planning {

namespace {

// Null, empty and unconvertible values all become the empty text, so the checks have one case to
// handle.
QString textOf(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return QString();
    try {
        return vb::CStr(v);
    } catch (const vb::Error &) {
        return QString();
    }
}

// VB's InStr(within, v) > 0 with a binary comparison: an empty v is found too.
bool occursIn(const QString &within, const QString &v) { return v.isEmpty() || within.contains(v, Qt::CaseSensitive); }

CellCheck refuse(const QString &message, int icon)
{
    CellCheck c;
    c.cancel = true;
    c.message = message;
    c.icon = icon;
    return c;
}

} // namespace

CellCheck checkLineCell(const LineKind &kind, int col, const vb::Variant &value, const QString &dateText,
                        const AnalyticLookups &lookups)
{
    // The date comes first: while the date cell is empty, even a valid code in column 2 is
    // refused.
    if (dateText.isEmpty())
        return refuse(QStringLiteral("Datum ne sme biti prazen!"), 0);
    const QString v = textOf(value);

    if (col == 0) {
        CellCheck c;
        // Cancel stays set for a good date too, because the caller puts the converted date into
        // the cell itself.
        c.cancel = true;
        // Completed as typed short ("15", "1506", "150626"), then read by the one reader of typed
        // dates: "1506262" is no date, never the year 262.
        const vb::TypedDate typed = vb::readTypedDate(v);
        vb::TypedDate d = typed;
        if (!d.ok())
            d = vb::readTypedDate(GDatum(v));
        if (!d.ok()) {
            // Refused by the column's name, as every date field refuses; the cell keeps the text
            // for another try.
            const vb::TypedDate said = d.fault == vb::TypedDateFault::YearOutOfRange ? d : typed;
            // A blank text is reported as NotDate.
            c.message = vb::typedDateRefusal(said.ok() || said.empty() ? vb::TypedDate{vb::TypedDateFault::NotDate, {}} : said,
                                             QStringLiteral("Datum"), v);
            c.icon = ui::vbExclamation;
            return c;
        }
        c.date = vb::Variant(d.date);
        return c;
    }

    if (col == 2 && kind.codeList != CodeList::None) {
        CellCheck c;
        if (v.isEmpty())
            return c;
        auto keyed = lookups.keyedFor(kind.codeList);
        bool found = false;
        try {
            // A missing list or a failed seek counts as not found, so the code is refused rather
            // than taken unchecked.
            found = keyed && core::SeekEqual(*keyed, core::SeekKey(v));
        } catch (const vb::Error &) {
            found = false;
        }
        if (!found)
            return refuse(kind.codeMessage, ui::vbInformation);
        for (const auto &[lineField, listField] : kind.codeCopies) {
            try {
                c.copies.emplace_back(lineField, core::NzString(keyed->Fields(listField).Value()));
            } catch (const vb::Error &) {
            }
        }
        return c;
    }

    // Kinds without a code list take just these five texts, compared with case. An empty cell is
    // refused here, while a kind with a list accepts it.
    if (col == 2) {
        static const QStringList rows = {QStringLiteral("B5"), QStringLiteral("C1"), QStringLiteral("C2"),
                                         QStringLiteral("C3"), QStringLiteral("C4")};
        if (!rows.contains(v))
            return refuse(kind.codeMessage, ui::vbInformation);
        return {};
    }

    if (col == 1 && !occursIn(QStringLiteral("PD"), v))
        return refuse(kind.dpMessage, 0);

    if (kind.number == 2 && col == 5 && !occursIn(QStringLiteral("DM"), v))
        return refuse(QStringLiteral("Vnesi D-Delo/M-mehanizacija"), 0);

    return {};
}

LookupFilter codeLookupFilter(const LineKind &kind, const QString &cellText)
{
    QString t = cellText;
    const QChar c = t.isEmpty() ? QChar() : t.at(0);
    bool prefixed = false;
    bool byCode = false;
    if (c == QLatin1Char('#')) {
        t = t.mid(1);
        prefixed = byCode = true;
    } else if (c == QLatin1Char('?')) {
        t = t.mid(1);
        prefixed = true;
    }
    if (t.isEmpty() || !(t > QStringLiteral(" ")))
        return {};
    if (!prefixed)
        byCode = c.isDigit();
    // Filter and sort share one field, so the list starts at the first entry not below the text.
    // "#12" filters the code field with >='12', while "?12" searches the description despite the
    // digit.
    const QString field = byCode ? kind.codeField : kind.descriptionField;
    return {field + QStringLiteral(" >='") + quoteSql(t.trimmed()) + QStringLiteral("' "), field};
}

int filterTypedCharacter(const LineKind &kind, int col, int ascii, bool cellModified, int textLength,
                         long definedSize)
{
    if (ascii < 32)
        return ascii;
    // Codes up to 90 ("Z") need no change. A letter whose upper case takes two characters, such as
    // "ß", stays as typed.
    if (kind.isUpper(col) && ascii > 90) {
        const QString up = QString(QChar(ascii)).toUpper();
        if (up.size() == 1)
            ascii = up.at(0).unicode();
    }
    if (kind.isNumber(col) && ascii == '.')
        ascii = ',';
    // With a field size of 4 and 4 characters in the cell, the next one is dropped.
    if (col >= 1 && col <= kind.lengthLast && cellModified && definedSize >= 0 && textLength >= definedSize)
        return 0;
    return ascii;
}

} // namespace planning
