/*
 * Looks up the OBOL kind of ledger accounts and offers a few independent helpers for values,
 * tables and names. The group test builds on the kind lookup, and both move the current row of the
 * recordsets they are given. Callers must open those recordsets with the right index beforehand.
 */
#include "core/accountgroups.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "platform/db/catalog.h"
#include "platform/db/recordset.h"
#include "platform/vb/strings.h"

namespace core {
namespace {

// The blank rule: not greater than a single space, compared code by code.
bool isBlank(const QString &text)
{
    // Empty text counts as blank, but two spaces do not, because the longer text compares greater.
    return QString::compare(text, QStringLiteral(" "), Qt::CaseSensitive) <= 0;
}

} // namespace

vb::Variant MaxOf(const vb::Variant &a, const vb::Variant &b)
{
    const std::optional<int> c = vb::compare(a, b);
    return c && *c > 0 ? a : b;
}

QString ObolGroupForAccount(db::Recordset &accounts, const QString &konto)
{
    // An empty key counts as found without moving, which would hand back the kind of whatever
    // account happens to be current: a blank account has no kind.
    QString account = konto;
    while (!isBlank(account)) {
        if (SeekEqual(accounts, SeekKey(account))) {
            const QString kind = NzString(accounts.Fields(QStringLiteral("obol")).Value());
            if (!isBlank(kind))
                return kind;
        }
        // Each round shortens the key: "12345" goes to "123", "12" and "1", then the search gives
        // up. An account that is found but has a blank kind also falls back to its group.
        const int n = static_cast<int>(account.size());
        if (n >= 4)
            account = account.left(3);
        else if (n >= 2)
            account = account.left(n - 1);
        else
            return {};
    }
    return {};
}

bool IsAccountInSelectedGroup(db::Recordset &accounts, db::Recordset &kinds, const QString &konto)
{
    const QString kind = ObolGroupForAccount(accounts, konto);
    if (isBlank(kind))
        return false;
    if (!SeekEqual(kinds, SeekKey(kind)))
        return false;
    return NzString(kinds.Fields(QStringLiteral("izbran")).Value()) == QLatin1String("1+");
}

bool MainTableExists(const QString &name)
{
    const db::Catalog catalog(connections().cnZev);
    for (const db::CatalogTable &t : catalog.Tables()) {
        if (t.Name == name)
            return true;
    }
    return false;
}

void SplitNameInTwo(QString &text, QString &line1, QString &line2)
{
    // The caller's own text is changed too, not only the two lines.
    text = vb::Trim(vb::Left(text, 40));
    if (text.size() < 20) {
        line1 = text;
        line2.clear();
        return;
    }
    const int p = vb::InStrRev(text, QStringLiteral(" "), 20);
    // "ALFA BETA GAMA DELTA EPSILON" has its last blank within 20 characters at 15, giving "ALFA
    // BETA GAMA" and "DELTA EPSILON".
    if (p > 0) {
        line1 = vb::Trim(vb::Left(text, p));
        line2 = vb::Trim(vb::Mid(text, p));
    } else {
        line1 = vb::Left(text, 19);
        line2 = vb::Trim(vb::Mid(text, 20));
    }
}

} // namespace core
