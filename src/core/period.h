#pragma once
// A period typed as two dates, "from" and "to": every window that builds, deletes, evaluates or
// prints by a period reads it through these checks, so that a period whose start lies after its
// end is refused before anything is changed.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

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

} // namespace core
