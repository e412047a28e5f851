/*
 * Turns two typed dates into a checked period, splits it into calendar months and decides which
 * ledger file holds each month's postings. Paths that build go through MonthsOfPeriod, which also
 * weighs the allowed period read from table obdobje; paths that read go through
 * LedgerFilesOfPeriod, which leaves it out. Both place a month with fileOfYear, so building and
 * reading agree on its file. Months travel as "yyyymm" keys, and the refusal texts are made from
 * lists of those keys. Working year and connections come from the shared settings at each call, so
 * a result holds for the firm loaded at that moment.
 */
#include "core/period.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"

#include <cmath>

namespace core {

bool IsPeriodInverted(vb::Date od, vb::Date dd) { return std::floor(od.serial) > std::floor(dd.serial); }

QString InvertedPeriodMessage(const QString &what)
{
    QString w = what;
    // An empty text has no first letter, and indexing it would be out of range.
    if (!w.isEmpty())
        w[0] = w[0].toUpper();
    return w + QStringLiteral(" se začne za svojim koncem (datum od je kasnejši od datuma do). Popravite datuma!");
}

bool RefuseInvertedPeriod(vb::Date od, vb::Date dd, const QString &what)
{
    if (!IsPeriodInverted(od, dd))
        return false;
    ui::prompter().msgBox(InvertedPeriodMessage(what), ui::vbInformation, QStringLiteral("Opozorilo"));
    return true;
}

vb::Date ReadPeriodDate(const QString &text, const QString &source, const QString &label)
{
    // Read by the one reader of typed dates: the date checked is the date acted on.
    const vb::TypedDate d = vb::readTypedDate(text);
    // A year out of range has a wording of its own; the other faults share the general one below.
    // Both raise the same error number.
    if (d.fault == vb::TypedDateFault::YearOutOfRange)
        throw vb::Error(vb::err::InvalidPropertyValue, source, vb::typedDateRefusal(d, label, text));
    // Label and text go in through one arg call, so a "%1" or "%2" typed by the user is shown as
    // typed and not filled in.
    if (!d.ok())
        throw vb::Error(vb::err::InvalidPropertyValue, source,
                        QStringLiteral("V polju \"%1\" ni pravilen datum: \"%2\".").arg(label, text.trimmed()));
    return d.date;
}

PeriodDates ReadPeriod(const QString &odText, const QString &doText, const QString &source, const QString &odLabel,
                       const QString &doLabel, const QString &what)
{
    PeriodDates p;
    // The start is read first, so with two bad texts the error names the start's field. The order
    // of the dates is tested once both are valid.
    p.od = ReadPeriodDate(odText, source, odLabel);
    p.dd = ReadPeriodDate(doText, source, doLabel);
    if (IsPeriodInverted(p.od, p.dd))
        throw vb::Error(vb::err::InvalidPropertyValue, source, InvertedPeriodMessage(what));
    return p;
}

bool FirmKeepsLedgerArchive()
{
    const Connections &c = connections();
    // Compares the connection objects, not their files: odpribaze puts cnGKShape itself into
    // cnGKArh when GKARH is blank, and a separate connection otherwise.
    return c.cnGKArh && c.cnGKArh != c.cnGKShape;
}

QStringList MonthKeys(vb::Date od, vb::Date dd)
{
    QStringList keys;
    if (IsPeriodInverted(od, dd))
        return keys;
    // Year and month alone steer the loop, so a month touched by a single day counts: 30.11.2025
    // to 01.02.2026 gives 202511, 202512, 202601, 202602. The zero padding matters, as the readers
    // of a key cut it into four and two characters.
    for (int y = vb::Year(od), m = vb::Month(od); y < vb::Year(dd) || (y == vb::Year(dd) && m <= vb::Month(dd));) {
        keys << QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return keys;
}

QStringList ArchivedMonthKeys(vb::Date od, vb::Date dd)
{
    QStringList keys;
    if (!FirmKeepsLedgerArchive())
        return keys;
    // With working year 2026, the keys 202512 and 202601 leave 202512. A working year of 0 leaves
    // none.
    const long year = settings().workingYear;
    for (const QString &k : MonthKeys(od, dd))
        if (k.left(4).toLong() < year)
            keys << k;
    return keys;
}

// Needs the keys in ascending order, as a run is found by comparing each key with its successor.
// For 202411, 202412, 202501, 202503 the first run ends at 202501 and the text is "11.2024 -
// 01.2025, 03.2025".
QString MonthKeysText(const QStringList &keys)
{
    auto shown = [](const QString &k) { return k.right(2) + QLatin1Char('.') + k.left(4); };
    auto next = [](const QString &k) {
        int y = k.left(4).toInt(), m = k.right(2).toInt() + 1;
        if (m > 12) {
            m = 1;
            ++y;
        }
        return QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    };
    // Runs of three months and more are named by their first and last month.
    QStringList parts;
    for (qsizetype i = 0; i < keys.size();) {
        qsizetype j = i;
        while (j + 1 < keys.size() && keys[j + 1] == next(keys[j]))
            ++j;
        // j - i is one less than the length of the run, so 2 means three months.
        if (j - i >= 2) {
            parts << shown(keys[i]) + QStringLiteral(" - ") + shown(keys[j]);
        } else {
            for (qsizetype k = i; k <= j; ++k)
                parts << shown(keys[k]);
        }
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

namespace {
QString allowedDayText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }
vb::Date firstDay(int y, int m) { return vb::DateSerial(y, m, 1); }
// Day 0 of the following month is the last day of this one; for December, month 13 rolls over into
// the next year, giving 31 December.
vb::Date lastDay(int y, int m) { return vb::DateSerial(y, m + 1, 0); }
} // namespace

// Both bounds belong to the period. A comparison without a result is taken as 1, which puts the
// day outside.
bool AllowedPeriod::contains(vb::Date d) const
{
    const vb::Variant day(d);
    if (from && vb::compare(vb::Variant(*from), day).value_or(1) > 0)
        return false;
    if (to && vb::compare(day, vb::Variant(*to)).value_or(1) > 0)
        return false;
    return true;
}

QString AllowedPeriod::text() const
{
    if (from && to)
        return QStringLiteral("od ") + allowedDayText(*from) + QStringLiteral(" do ") + allowedDayText(*to);
    if (from)
        return QStringLiteral("od ") + allowedDayText(*from) + QStringLiteral(" dalje");
    if (to)
        return QStringLiteral("do ") + allowedDayText(*to);
    return QStringLiteral("brez omejitve");
}

AllowedPeriod ReadAllowedPeriod()
{
    AllowedPeriod p;
    if (!MainTableExists(QStringLiteral("obdobje")))
        return p;
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("Select * from obdobje"), connections().cnZev, db::adOpenStatic, db::adLockOptimistic,
            db::adCmdText);
    if (!rs.EOF()) {
        const vb::Variant from = rs.Fields(QStringLiteral("datumod")).Value();
        const vb::Variant to = rs.Fields(QStringLiteral("datumdo")).Value();
        // An empty side is open on that side only.
        if (!from.isNull() && !from.isEmpty())
            p.from = vb::CDate(from);
        if (!to.isNull() && !to.isEmpty())
            p.to = vb::CDate(to);
    }
    rs.Close();
    return p;
}

namespace {
// The test is a plain function pointer, so the lambdas passed in cannot capture anything. The
// order of the months is kept.
QStringList keysWhere(const QList<PeriodMonth> &months, bool (*test)(const PeriodMonth &))
{
    QStringList out;
    for (const PeriodMonth &m : months)
        if (test(m))
            out << m.key;
    return out;
}
} // namespace

QStringList PeriodMonths::keys() const
{
    return keysWhere(months, [](const PeriodMonth &) { return true; });
}

QStringList PeriodMonths::archived() const
{
    return keysWhere(months, [](const PeriodMonth &m) { return m.file == MonthFile::Archive; });
}

QStringList PeriodMonths::afterWorkingYear() const
{
    return keysWhere(months, [](const PeriodMonth &m) { return m.file == MonthFile::None; });
}

QStringList PeriodMonths::notAllowed() const
{
    // A month no file holds is named for that alone.
    return keysWhere(months, [](const PeriodMonth &m) { return m.file == MonthFile::Ledger && !m.allowed; });
}

// A period without months, such as an inverted one, passes here; its inversion has to be refused
// beforehand by ReadPeriod or RefuseInvertedPeriod.
bool PeriodMonths::mayBeBuilt() const
{
    for (const PeriodMonth &m : months)
        if (!m.mayBeBuilt())
            return false;
    return true;
}

// A month that may not be built is in exactly one of the three lists: archived, after the working
// year, or in the ledger but not allowed. So it is named once, under one reason.
QString PeriodMonths::refusal(const QString &head) const
{
    if (mayBeBuilt())
        return {};
    QStringList lines{head};
    if (!archived().isEmpty())
        lines << ArchivedMonthsText(archived());
    if (!afterWorkingYear().isEmpty())
        lines << MonthsAfterWorkingYearText(afterWorkingYear());
    if (!notAllowed().isEmpty())
        lines << MonthsNotAllowedText(notAllowed(), allowedPeriod);
    return lines.join(QLatin1Char('\n'));
}

// The copy keeps od, dd and the allowed period, which refusal() still needs for its text. A wanted
// key that is not among the months is ignored.
PeriodMonths PeriodMonths::only(const QStringList &wanted) const
{
    PeriodMonths out = *this;
    out.months.clear();
    for (const PeriodMonth &m : months)
        if (wanted.contains(m.key))
            out.months << m;
    return out;
}

namespace {
// With working year 2026, 2027 is in no file, 2026 in the ledger, and 2025 in the archive if the
// firm keeps one, else in the ledger.
MonthFile fileOfYear(int y, long workingYear, bool archive)
{
    // A firm without a working year of its own (no setting read) keeps every month in its ledger.
    if (workingYear > 0 && y > workingYear)
        return MonthFile::None;
    if (workingYear > 0 && y < workingYear && archive)
        return MonthFile::Archive;
    return MonthFile::Ledger;
}
} // namespace

PeriodMonths MonthsOfPeriod(vb::Date od, vb::Date dd, MonthDays days)
{
    PeriodMonths out;
    out.od = od;
    out.dd = dd;
    out.allowedPeriod = ReadAllowedPeriod();
    const long workingYear = settings().workingYear;
    const bool archive = FirmKeepsLedgerArchive();
    for (const QString &key : MonthKeys(od, dd)) {
        const int y = key.left(4).toInt(), m = key.right(2).toInt();
        PeriodMonth pm;
        pm.key = key;
        pm.from = firstDay(y, m);
        pm.to = lastDay(y, m);
        // Only the first and last month can be cut: 15.01. to 10.03. gives 15.-31.01., the whole
        // of February and 1.-10.03. The time of day is dropped, so the bounds stay whole days.
        if (days == MonthDays::AsCovered) {
            if (std::floor(od.serial) > pm.from.serial)
                pm.from = vb::Date{std::floor(od.serial)};
            if (std::floor(dd.serial) < pm.to.serial)
                pm.to = vb::Date{std::floor(dd.serial)};
        }
        pm.file = fileOfYear(y, workingYear, archive);
        // The allowed period is one unbroken span, so both ends inside it mean that the days
        // between are inside too. With MonthDays::Whole the entire month must be allowed, even
        // where od..dd covers a part of it.
        pm.allowed = out.allowedPeriod.contains(pm.from) && out.allowedPeriod.contains(pm.to);
        out.months << pm;
    }
    return out;
}

QString LedgerRead::refusal(const QString &head) const
{
    if (held())
        return {};
    return head + QLatin1Char('\n') + MonthsAfterWorkingYearReadText(afterWorkingYear);
}

// With working year 2026 and an archive, 01.12.2025 to 31.01.2027 sets both flags and lists
// 202701. An inverted period sets nothing and counts as held.
LedgerRead LedgerFilesOfPeriod(vb::Date od, vb::Date dd)
{
    LedgerRead out;
    const long workingYear = settings().workingYear;
    const bool archive = FirmKeepsLedgerArchive();
    for (const QString &key : MonthKeys(od, dd)) {
        switch (fileOfYear(key.left(4).toInt(), workingYear, archive)) {
        case MonthFile::Archive:
            out.archive = true;
            break;
        case MonthFile::Ledger:
            out.ledger = true;
            break;
        case MonthFile::None:
            out.afterWorkingYear << key;
            break;
        }
    }
    return out;
}

bool RefuseLedgerPeriod(vb::Date od, vb::Date dd, const QString &head)
{
    const LedgerRead read = LedgerFilesOfPeriod(od, dd);
    if (read.held())
        return false;
    ui::prompter().msgBox(read.refusal(head), ui::vbExclamation, QStringLiteral("Opozorilo"));
    return true;
}

// Hands back the result it checked, so the caller can choose its files without working them out
// again.
LedgerRead RequireLedgerPeriod(vb::Date od, vb::Date dd, const QString &source, const QString &head)
{
    LedgerRead read = LedgerFilesOfPeriod(od, dd);
    if (!read.held())
        throw vb::Error(vb::err::InvalidProcedureCall, source, read.refusal(head));
    return read;
}

// Only the upper side is bounded: with working year 2025, 10.02.2026 becomes 31.12.2025, while
// earlier dates, and all dates when no working year is set, pass unchanged.
vb::Date WithinLedgerYears(vb::Date d)
{
    const long workingYear = settings().workingYear;
    if (workingYear > 0 && vb::Year(d) > workingYear)
        return vb::DateSerial(int(workingYear), 12, 31);
    return d;
}

QString PeriodText(vb::Date od, vb::Date dd)
{
    return QStringLiteral("od ") + allowedDayText(od) + QStringLiteral(" do ") + allowedDayText(dd);
}

QString ArchivedMonthsText(const QStringList &keys)
{
    // The month text goes in first; it has no percent sign, so the second arg call finds just the
    // place of the year.
    return QStringLiteral("Meseci %1 so v arhivu glavne knjige (leta pred delovnim letom %2). OBOL se kreira le iz "
                          "glavne knjige delovnega leta, zato jih ni mogoče kreirati.")
        .arg(MonthKeysText(keys))
        .arg(settings().workingYear);
}

namespace {
// The common first half of the two messages below, which differ in what cannot be done with the
// months.
QString afterWorkingYearText(const QStringList &keys, const QString &consequence)
{
    return QStringLiteral("Meseci %1 so za delovnim letom %2: knjižb teh mesecev nima nobena datoteka glavne knjige, ")
               .arg(MonthKeysText(keys))
               .arg(settings().workingYear)
           + consequence;
}
} // namespace

QString MonthsAfterWorkingYearText(const QStringList &keys)
{
    return afterWorkingYearText(keys, QStringLiteral("zato jih ni mogoče kreirati."));
}

QString MonthsAfterWorkingYearReadText(const QStringList &keys)
{
    return afterWorkingYearText(keys, QStringLiteral("zato njihovih zneskov ni mogoče prikazati."));
}

QString MonthsNotAllowedText(const QStringList &keys, const AllowedPeriod &allowed)
{
    return QStringLiteral("Meseci %1 niso v dovoljenem datumskem obdobju (%2).").arg(MonthKeysText(keys), allowed.text());
}

} // namespace core
