#pragma once
// How the text typed in a code combo of the partner editor narrows or positions its picker's
// list. Values typed are put into the filter with their quotes doubled.
#include <QString>

namespace partners {

struct PickerQuery {
    QString filter; // empty: no filter
    QString sort;   // empty: the list's query order
};

// Payer (`referent` false) and referent (`referent` true) over the partner list.
PickerQuery partnerPicker(const QString &typed, bool referent);
// Cost centres over "Select NaLOG AS STRM, opis from nalogi ".
PickerQuery costCentrePicker(const QString &typed);
// Postal codes (`PostneStevilke`, `Pposta`) over "SELECT POSTA as Pošta, Kraj from kraji".
PickerQuery postCodePicker(const QString &typed);
// Places (`ImeKraja`) over the same list.
PickerQuery placePicker(const QString &typed);
// The criterion that positions the group or currency list ("Skupina" or "Sifra").
QString positionCriterion(const QString &column, const QString &typed);

} // namespace partners
