#pragma once
// A period typed as two dates, "from" and "to": every window that builds, deletes, evaluates or
// prints by a period reads it through these checks, so that a period whose start lies after its
// end is refused before anything is changed.
#include "platform/vb/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct PeriodDates {
    vb::Date od, dd;
};

// True when the start lies after the end (days compared; a time of day is ignored).
bool IsPeriodInverted(vb::Date od, vb::Date dd);

// The message of an inverted period; `what` names the period ("obdobje", "primerjalno obdobje").
QString InvertedPeriodMessage(const QString &what = QStringLiteral("obdobje"));

// Shows the message of an inverted period (information box "Opozorilo") and returns true when
// the period is inverted; false, without a message, otherwise.
bool RefuseInvertedPeriod(vb::Date od, vb::Date dd, const QString &what = QStringLiteral("obdobje"));

// Reads the two texts of a period. A text that is no date raises the type-mismatch error with a
// Slovenian description naming its field (`odLabel`, `doLabel`); an inverted period raises an
// error with the message above. `source` is the error's source.
PeriodDates ReadPeriod(const QString &odText, const QString &doText, const QString &source,
                       const QString &odLabel = QStringLiteral("Obdobje od"),
                       const QString &doLabel = QStringLiteral("Obdobje do"),
                       const QString &what = QStringLiteral("obdobje"));

// The date of one field's text; a text that is no date raises the type-mismatch error naming the
// field.
vb::Date ReadPeriodDate(const QString &text, const QString &source, const QString &label);

// Which ledger file holds the postings of a month, by the firm's working year (never by the
// allowed date period): the years before the working year lie in the ledger archive when the firm
// keeps one of its own (GKARH), the working year's ledger holds the rest. Without an archive of
// its own the ledger is the only file and holds every month.
bool FirmKeepsLedgerArchive();

// The months of od..dd (keys "yyyymm", in order; none for an inverted period).
QStringList MonthKeys(vb::Date od, vb::Date dd);
// Those of them whose postings the ledger archive holds.
QStringList ArchivedMonthKeys(vb::Date od, vb::Date dd);
// Month keys as a message names them: "12.2024, 01.2025"; a run of three months or more by its
// first and last month ("01.2024 - 12.2024").
QString MonthKeysText(const QStringList &keys);

// The allowed date period of the own database's table `obdobje` (its first row). Each side may
// be empty: an empty side leaves the period open on that side only. No table or no row: open on
// both sides.
struct AllowedPeriod {
    std::optional<vb::Date> from, to;
    bool contains(vb::Date d) const;
    // "od 01.06.2026 do 31.12.2026", "od 01.06.2026 dalje", "do 31.12.2026".
    QString text() const;
};
AllowedPeriod ReadAllowedPeriod();

// Which file holds a month's postings, by the firm's working year.
enum class MonthFile {
    Ledger,  // the working year's ledger (or the only ledger a firm without an archive keeps)
    Archive, // a year before the working year, in the firm's ledger archive
    None,    // a year after the working year: no file holds it yet
};

// One month of a period: its key, the days of it the period covers (or the whole month), the
// file its postings are in and whether those days lie in the allowed period.
struct PeriodMonth {
    QString key; // "yyyymm"
    vb::Date from, to;
    MonthFile file = MonthFile::Ledger;
    bool allowed = true;
    bool mayBeBuilt() const { return file == MonthFile::Ledger && allowed; }
};

// The months of a period and the rules of which of them may be built and from which file. This
// is the one place those rules are kept: every statement path (the windows, the allocation runs,
// the year to date, comparisons, printouts) takes the months it builds through it.
struct PeriodMonths {
    vb::Date od, dd;
    QList<PeriodMonth> months;
    AllowedPeriod allowedPeriod;

    QStringList keys() const;
    QStringList archived() const;         // in the ledger archive: never built from the working year
    QStringList afterWorkingYear() const; // no ledger file holds them
    QStringList notAllowed() const;       // outside the allowed date period
    // True when every month may be built.
    bool mayBeBuilt() const;
    // The words of the refusal, naming the months and why each may not be built (first line:
    // `head`); empty when every month may be built.
    QString refusal(const QString &head) const;
    // Only the months of `keys` (the months a path must build), in order.
    PeriodMonths only(const QStringList &keys) const;
};

// How the days of each month are taken: as the period covers them (a part month at either end),
// or each month whole (a build of several months builds whole months).
enum class MonthDays { AsCovered, Whole };
PeriodMonths MonthsOfPeriod(vb::Date od, vb::Date dd, MonthDays days = MonthDays::AsCovered);

// The files a reader of the ledger's own postings (the indicators, the graphs, the plan printouts,
// the ledger printouts) takes a period from, by the same rule of which file holds a month: the
// archive for the months before the working year when the firm keeps one, the working year's
// ledger for the rest. A month after the working year is in no file: a reader refuses such a
// period naming the months rather than show them as nothing. Reading changes nothing, so the
// allowed date period, which bounds what is built, does not bound what is read.
struct LedgerRead {
    bool archive = false;         // some days are in the ledger archive (read first)
    bool ledger = false;          // some days are in the working year's ledger
    QStringList afterWorkingYear; // months no file holds
    bool held() const { return afterWorkingYear.isEmpty(); }
    // The words of the refusal (first line: `head`); empty when every month is held.
    QString refusal(const QString &head) const;
};
LedgerRead LedgerFilesOfPeriod(vb::Date od, vb::Date dd);
// Shows the refusal (warning box "Opozorilo") and returns true when the period reaches a month no
// file holds; false, without a message, otherwise. The windows ask this before they read.
bool RefuseLedgerPeriod(vb::Date od, vb::Date dd, const QString &head);
// The same refusal raised as an error of `source` (number 5, its words the refusal's): the
// readers' own choke points, so that no path reads such a period as nothing.
LedgerRead RequireLedgerPeriod(vb::Date od, vb::Date dd, const QString &source, const QString &head);
// A date a reader proposes by itself (today, a month back) taken within the years the ledger
// files hold: the date itself, or 31 December of the working year when it lies after it.
vb::Date WithinLedgerYears(vb::Date d);
// "od 01.01.2026 do 31.03.2026", the words of a period in the readers' refusals.
QString PeriodText(vb::Date od, vb::Date dd);

// "Meseci 12.2025 so v arhivu glavne knjige ..." : why archived months cannot be built.
QString ArchivedMonthsText(const QStringList &keys);
// Why months after the working year cannot be built.
QString MonthsAfterWorkingYearText(const QStringList &keys);
// Why months after the working year cannot be read.
QString MonthsAfterWorkingYearReadText(const QStringList &keys);
// Why months outside the allowed date period cannot be built.
QString MonthsNotAllowedText(const QStringList &keys, const AllowedPeriod &allowed);

} // namespace core
