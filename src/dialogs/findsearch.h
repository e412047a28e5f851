#pragma once
// The search of the find dialog: the criterion for a field and a typed text, and a search in
// one of the four directions of the dialog, with the return to the row it started from when
// nothing matches.
#include <QString>

namespace db {
class Recordset;
}

namespace dialogs {

// "<field> LIKE '<text>*'" on a text field (quotes doubled), "<field> = TRUE" or
// "<field> = false " on a Boolean one (by the first letter: D or T is true), and
// "<field> = <text>" on any other field, a number or date typed in the regional form given in
// the form the recordset reads.
QString findCriterion(int adoType, const QString &field, const QString &text);

// The words that refuse a searched text the field cannot hold, naming the field as the user sees
// it: a date the one reader of typed dates does not take ("15.11.202", ".06.2026"), a text that is
// no number in a number field. "" when the text can be searched for (any text of a text or
// yes/no field, an empty text).
QString findTextRefusal(int adoType, const QString &fieldName, const QString &text);

enum class FindOutcome {
    NothingToSearch, // no rows, or a direction the dialog does not know
    Found,
    NotFound,        // the row searched from is current again
    Refused,         // the recordset may not leave its row (a listener refused, and said why)
};

// The directions, as the dialog's list names them.
inline const char *kFindUp = "Gor";
inline const char *kFindFromTop = "Z vrha navzdol";
inline const char *kFindFromBottom = "Z dna navzgor";
inline const char *kFindDown = "Dol";

// Searches the recordset's field for the text in a direction: "Z vrha navzdol" from the first
// row (included), "Z dna navzgor" from the last (included), "Dol" and "Gor" from the row after
// or before the current one. A criterion the recordset cannot evaluate is no match.
FindOutcome findInRecordset(db::Recordset &rs, const QString &field, const QString &text, const QString &direction);

// One search from the row after (kam 1) or before (kam -1) the current one; true when found.
bool findFromCurrent(db::Recordset &rs, const QString &field, const QString &text, int kam);

} // namespace dialogs
