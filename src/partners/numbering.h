#pragma once
// Partner codes: the counter arithmetic of the groups, the check before a partner is saved
// (group, automatic code or a typed one), and the two warnings about partners at the same
// address or with the same tax number.
#include "platform/vb/variant.h"

#include <QString>

namespace db {
class Recordset;
}

namespace partners {

// The placeholder code of a partner that has not been saved yet.
inline const QString kAutoCode = QStringLiteral("<auto>");

// The value a counter continues from: the trimmed text when it is numeric, else "0".
QString counterStart(const vb::Variant &zadnji);
// The code after `prev`: one more, written without blanks, padded with leading zeros to the
// length of `prev`. "0099" -> "0100", "99" -> "100".
QString nextCounterCode(const QString &prev);
// The first code after `prev` that `taken` does not report as used.
template <typename Taken> QString nextFreeCode(QString prev, Taken taken)
{
    for (;;) {
        prev = nextCounterCode(prev);
        if (!taken(prev))
            return prev;
    }
}

// A value for a single-quoted SQL literal or filter literal (its quotes doubled).
QString quoted(const QString &value);
// A text that sorts after one blank: neither empty nor blanks only.
bool isFilled(const QString &text);

// True when a partner has the code (an empty code counts as present). Read afresh every time,
// so partners saved since any list was opened are seen.
bool partnerCodeExists(const QString &code);

// The check before a save (`kontrola`). `rsPart` stands on the partner row being saved,
// `groupText` and `codeText` are the texts of the group and code fields. Shows its own
// messages and returns false when the row may not be saved. When a code is given, the counter
// and the partner row are written in one transaction; on any failure inside it the transaction
// is rolled back, the row gets "<auto>" back and the failure is re-raised.
bool kontrola(db::Recordset &rsPart, const QString &groupText, const QString &codeText, bool novi);

// The address and tax-number warnings: the query, and the box text of its rows (empty when
// no other partner matches).
QString addressWarningQuery(const QString &code, const QString &street, const QString &place);
QString taxWarningQuery(const QString &code, const QString &taxNumber);
// Runs the query and shows the box; true when the box was shown.
bool showDuplicateWarning(const QString &query, const QString &heading);
inline const QString kAddressHeading = QStringLiteral("NA ENAKEM NASLOVU ŽE OBSTAJAJO PARTNERJI: ");
inline const QString kTaxHeading = QStringLiteral("Z ENAKO DAVČNO ŠTEVILKO ŽE OBSTAJAJO PARTNERJI: ");

} // namespace partners
