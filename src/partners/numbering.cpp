/*
 * Gives partner codes and checks a partner row before it is saved. kontrola is the way in: it
 * finds the partner's group in PARTSKUP, reads that group's counter and lets nextFreeCode step
 * through nextCounterCode until partnerCodeExists finds no partner with the code. The counter and
 * the partner row are then written in one transaction on the cnPart connection. The warning
 * functions are separate from that check: the query builders produce SQL text and
 * showDuplicateWarning runs it and shows the rows found.
 */
#include "partners/numbering.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace partners {

namespace {
const QString kCheckTitle = QStringLiteral("NAPAKA PRI DODAJANJU ZAPISA");

// Accepts ASCII digits only, so a sign, a blank or a decimal mark sends nextCounterCode down its
// numeric path. Empty text is refused.
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void fail(const QString &text)
{
    ui::prompter().msgBox(text, ui::vbOKOnly, kCheckTitle);
}

// Either way the groups come in order of their code, by the ORDER BY of the query or by the index
// set on the directly opened table, so kontrola can run SeekEqual on the result without knowing
// which one was used.
std::shared_ptr<db::Recordset> openKeyed(const QString &table, const QString &index, const QString &orderedQuery)
{
    auto r = std::make_shared<db::Recordset>();
    const auto &cn = core::connections().cnPart;
    if (core::connections().sqlPart || core::settings().mdbIndex) {
        r->Open(orderedQuery, cn, db::adOpenDynamic, db::adLockOptimistic, db::adCmdText);
    } else {
        r->Open(table, cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
        r->setIndex(index);
    }
    return r;
}

// Used on kontrola's exits, where an error while closing must not hide the message already shown
// or the exception being re-raised. A null or already closed recordset is left alone.
void closeQuietly(const std::shared_ptr<db::Recordset> &r)
{
    try {
        if (r && r->State() != 0)
            r->Close();
    } catch (const vb::Error &) {
    }
}
} // namespace

// A group whose counter was never filled starts from "0", so its first candidate code is "1".
QString counterStart(const vb::Variant &zadnji)
{
    if (core::IsNullOrEmpty(zadnji))
        return QStringLiteral("0");
    const QString t = zadnji.toString().trimmed();
    return vb::IsNumeric(vb::Variant(t)) ? t : QStringLiteral("0");
}

QString nextCounterCode(const QString &prev)
{
    QString next;
    if (allDigits(prev)) {
        // Decimal addition on the digits, so long counters keep every digit.
        QString digits = prev;
        // Adds one from the right: each 9 becomes 0 and carries on, the first other digit takes
        // the carry and ends the loop. "0099" becomes "0100".
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran past the first digit, so the number grows: "99" is "00" by now and becomes
        // "100".
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        // Leading zeros come off here and the padding below puts them back to the old length:
        // "0100" is cut to "100" and padded to "0100" again. The loop stops before the last digit,
        // so at least one digit stays.
        int lead = 0;
        while (lead < digits.size() - 1 && digits[lead] == QLatin1Char('0'))
            ++lead;
        next = digits.mid(lead);
    } else {
        // Any other numeric text (a sign, a decimal comma): its value plus one.
        next = vb::CStr(vb::Variant(vb::CDbl(vb::Variant(prev)) + 1.0)).remove(QLatin1Char(' '));
    }
    if (next.size() < prev.size())
        next = QString(prev.size() - next.size(), QLatin1Char('0')) + next;
    return next;
}

QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

// An ordinal comparison with one blank: empty text sorts before it and a single blank equals it,
// so both count as not filled.
bool isFilled(const QString &text)
{
    return QString::compare(text, QStringLiteral(" "), Qt::CaseSensitive) > 0;
}

bool partnerCodeExists(const QString &code)
{
    // No query is needed for an empty code; reporting it as taken makes the column check of the
    // partner grid refuse it as well.
    if (code.isEmpty())
        return true;
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(QStringLiteral("SELECT Idepa FROM PARTNER WHERE Idepa='") + quoted(code) + QStringLiteral("'"),
            core::connections().cnPart, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    const bool found = !r->EOF();
    r->Close();
    return found;
}

// A row that needs a code is stored here together with its counter. In the other case nothing is
// written and true only means that the caller may save. The group is checked first, because the
// counter is found through it.
bool kontrola(db::Recordset &rsPart, const QString &groupText, const QString &codeText, bool novi)
{
    if (!isFilled(groupText)) {
        fail(QStringLiteral("SKUPINA PARTNERJEV MORA BITI DEFINIRANA!"));
        return false;
    }
    // A code is given when the row has none, when the code field is blank or when it still shows
    // the placeholder. Any other text counts as typed by the user and is kept.
    const bool giveCode = core::IsNullOrEmpty(rsPart.Fields(QStringLiteral("Idepa")).Value()) || !isFilled(codeText)
                          || codeText == kAutoCode;
    if (giveCode) {
        auto groups = openKeyed(QStringLiteral("partskup"), QStringLiteral("skup"),
                                QStringLiteral("SELECT * FROM PARTSKUP ORDER BY SKUP"));
        if (!core::SeekEqual(*groups, core::SeekKey(groupText))) {
            fail(QStringLiteral("DEFINIRANA SKUPINA PARTNERJEV VEČ NE OBSTAJA!"));
            closeQuietly(groups);
            return false;
        }
        // A group may borrow the counter of another one. The second seek moves `groups` to that
        // row, so zadnji is read from and written to the lending group. Only one step is followed:
        // the stevilci of the lending group is not looked at.
        const vb::Variant stevilci = groups->Fields(QStringLiteral("stevilci")).Value();
        if (!core::IsNullOrEmpty(stevilci) && isFilled(stevilci.toString())) {
            if (!core::SeekEqual(*groups, core::SeekKey(stevilci.toString()))) {
                fail(QStringLiteral("DEFINIRANA SKUPINA ZA ŠTEVILČENJE NE OBSTAJA!"));
                closeQuietly(groups);
                return false;
            }
        }
        const auto &cn = core::connections().cnPart;
        // The counter and the partner must change together, which needs rsPart to be open on
        // cnPart too, as the partner list opens it.
        cn->BeginTrans();
        try {
            // With zadnji "0041" and a partner already on "0042", the search ends at "0043", and
            // both the counter and the partner get that value.
            const QString code =
                nextFreeCode(counterStart(groups->Fields(QStringLiteral("zadnji")).Value()), partnerCodeExists);
            groups->Fields(QStringLiteral("zadnji")).setValue(vb::Variant(code));
            groups->Update();
            rsPart.Fields(QStringLiteral("Idepa")).setValue(vb::Variant(code));
            rsPart.Update();
            cn->CommitTrans();
        } catch (...) {
            // Errors during the clean-up are swallowed so that the `throw` below re-raises the
            // original one. The placeholder goes back into the row so that the next attempt asks
            // for a code again.
            try {
                cn->RollbackTrans();
            } catch (const vb::Error &) {
            }
            try {
                rsPart.Fields(QStringLiteral("Idepa")).setValue(vb::Variant(kAutoCode));
            } catch (const vb::Error &) {
            }
            closeQuietly(groups);
            throw;
        }
        closeQuietly(groups);
        return true;
    }
    // Only a new partner is tested, since an existing one would find its own row under the code.
    if (novi) {
        if (partnerCodeExists(codeText)) {
            fail(QStringLiteral("Na vnešeni šifri že obstaja drug partner!!"));
            return false;
        }
    }
    return true;
}

// The partner's own code is excluded, so a stored partner does not match itself. Values are
// trimmed first and then have their quotes doubled.
QString addressWarningQuery(const QString &code, const QString &street, const QString &place)
{
    return QStringLiteral("SELECT IDEPA,NAZIV FROM PARTNER WHERE IDEPA<>'") + quoted(code.trimmed())
           + QStringLiteral("' ") + QStringLiteral("AND ULICA='") + quoted(street.trimmed())
           + QStringLiteral("' AND KRAJ='") + quoted(place.trimmed()) + QStringLiteral("' ");
}

QString taxWarningQuery(const QString &code, const QString &taxNumber)
{
    return QStringLiteral("SELECT IDEPA,NAZIV FROM PARTNER WHERE IDEPA<>'") + quoted(code.trimmed())
           + QStringLiteral("' ") + QStringLiteral("AND DAVst='") + quoted(taxNumber.trimmed())
           + QStringLiteral("' ");
}

// The query must select the code and the name as its first two columns, as they are read by
// position. With no rows no box appears.
bool showDuplicateWarning(const QString &query, const QString &heading)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(query, core::connections().cnPart, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    if (r->EOF()) {
        r->Close();
        return false;
    }
    QString text = heading + QStringLiteral("\r\n");
    while (!r->EOF()) {
        text += core::NzString(r->Fields(0).Value()) + QStringLiteral(" ") + core::NzString(r->Fields(1).Value())
                + QStringLiteral("\r\n");
        r->MoveNext();
    }
    // Closed before the box opens, so no recordset is held while the user reads.
    r->Close();
    ui::prompter().msgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("Opozorilo"));
    return true;
}

} // namespace partners
