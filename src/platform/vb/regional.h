#pragma once
// The regional settings the program runs under: fixed Slovenian settings, never the
// machine's locale, so numbers, dates and names read and print the same everywhere.
#include <QChar>
#include <QString>

#include <array>

namespace vb {

struct Regional {
    QChar decimalSeparator;   // ','
    QChar groupSeparator;     // '.'
    int groupSize;            // 3
    QChar dateSeparator;      // '.': what "/" prints in a date pattern
    QChar timeSeparator;      // ':'
    int currencyDigits;       // 2
    QString currencySymbol;   // "€", printed after the amount and a blank
    // Format patterns ("/" prints the date separator):
    QString shortDatePattern; // "d/m/yyyy": 1.2.2010
    QString longDatePattern;  // 1. februar 2010
    QString mediumDatePattern; // 1. feb 10
    QString longTimePattern;  // "h:nn:ss" (24-hour clock)
    QString shortTimePattern; // "h:nn"
    int twoDigitYearMax;      // 2049: two-digit years 50..99 are 1950..1999, 00..49 2000..2049
    int firstDayOfWeek;       // 2 = Monday (VB's vbMonday)
    std::array<QString, 12> monthNames;  // "januar" … "december"
    std::array<QString, 12> monthAbbrev; // "jan" … "dec"
    std::array<QString, 7> dayNames;     // Sunday first: "nedelja", "ponedeljek" … "sobota"
    std::array<QString, 7> dayAbbrev;    // Sunday first: "ned", "pon" … "sob"
};

// The one set of regional settings of the program.
const Regional &regional();

} // namespace vb
