#pragma once
// The report parameters of the statement sheets: the layout number that narrows the print as
// the sheet gets wider, the column captions, the name entries of the heading, and the
// parameters of the comparison, plan and index sheet.
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace obolprint {

// Which printout asks for a layout number.
enum class Sheet {
    Statement,           // "Izpis OBOLA" of the period window
    StatementCumulative, // "Izpis OBOLA" of the cumulative window
    Mass,                // "Masovni izpis OBOLA" of the period window
    MassCumulative,      // "Masovni izpis OBOLA" of the cumulative window
};

// 12 - n; one less when n is 3 to 7, one more when n is 9 or more.
int baseLayoutNumber(int n);
// The layout number of a sheet of n columns; `requested` is the count asked for in the dialog,
// `delitev` the client variant ("KOMUNALA" narrows differently, compared case-sensitively).
int layoutNumber(int n, Sheet sheet, const QString &delitev, int requested);
// The comparison sheet's layout number from its width figure v.
int comparisonLayoutNumber(double v);

// "STRM: " and the code, filled with blanks on the left to 19 characters (a longer text keeps
// its last 19).
QString columnCaption(const QString &code);
// Code, three blanks and description, widened with blanks to the printed width of twenty "X".
QString nameEntry(const QString &code, const QString &opis);
// The caption of the single amount column of the company total.
QString totalCaption();
// "Obdobje od: <od> do: <do>".
QString periodHeader(const QString &od, const QString &dd);

// The number at the start of a count text, rounded half to even.
int countOf(const QString &text);
// Whether a count text is a whole number from 1 to 16: more would run the captions into the
// description lines, less would never move on.
bool acceptableCount(const QString &text);
// Refuses a count the dialog cannot print: a beep, or for a whole number above 16 the message
// that an A4 sheet holds at most 16 cost centres. True when the count is accepted.
bool checkCount(const QString &text);

// The comparison, plan and index sheet.
struct ComparisonInput {
    bool cumulative = false;
    bool primerjava = false;
    bool plan = false;
    QString od, dd, odP, ddP;
    QString heading; // nameEntry of the current cost centre
};
// Elements 0 to 9; v (the amount columns) comes back in `width`.
std::vector<vb::Variant> comparisonParams(const ComparisonInput &in, double &width);

} // namespace obolprint
