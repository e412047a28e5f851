#pragma once
// A period typed as two dates, "from" and "to": every window that builds, deletes, evaluates or
// prints by a period reads it through these checks, so that a period whose start lies after its
// end is refused before anything is changed.
#include "platform/vb/variant.h"

#include <QString>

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

} // namespace core
