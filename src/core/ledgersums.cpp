/*
 * Checks that stored amounts can be added as currency before a figure is made of them, and shows
 * the refusal when they cannot. Of the vb::Error family the table checks let only db::SumNotHeld
 * out, so a check that returns means no refusal was found, not that the table could be read.
 * requireSumsWhileSumming turns the order round: the work runs first, and the checks follow only
 * to name the rows of a refusal. ledgerSumsHeld and showError turn the exceptions into boxes.
 */
#include "core/ledgersums.h"

#include "core/globals.h"
#include "platform/db/ado.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace core {

void requireLedgerSums(const std::shared_ptr<db::Connection> &cn, bool foreign)
{
    if (!cn)
        return;
    // A posting's balance: a side left empty counts nothing.
    const auto balance = [](const char *debit, const char *credit) {
        // Without the IIF a Null on one side would make the whole difference Null, and the
        // posting's other side would drop out of the balance. A debit of 100 with an empty credit
        // gives 100-0 = 100.
        return QStringLiteral("(IIF(ISNULL(%1),0,%1)-IIF(ISNULL(%2),0,%2))")
            .arg(QLatin1String(debit), QLatin1String(credit));
    };
    // All amounts in one pass of the postings.
    std::vector<std::pair<QString, QString>> amounts = {{QStringLiteral("sitdebet"), QStringLiteral("Debet")},
                                                        {QStringLiteral("sitkredit"), QStringLiteral("Kredit")},
                                                        {balance("sitdebet", "sitkredit"), QStringLiteral("Saldo")}};
    if (foreign) {
        amounts.emplace_back(QStringLiteral("debet"), QStringLiteral("Debet v valuti"));
        amounts.emplace_back(QStringLiteral("kredit"), QStringLiteral("Kredit v valuti"));
        amounts.emplace_back(balance("debet", "kredit"), QStringLiteral("Saldo v valuti"));
    }
    try {
        db::requireSumsHeld(cn, QStringLiteral("promet"), amounts, {QStringLiteral("konto"), QStringLiteral("stevdok")},
                            db::adCurrency);
    } catch (const db::SumNotHeld &) {
        // Has to stand before the vb::Error handler: SumNotHeld is itself a vb::Error and would be
        // swallowed there.
        throw;
    } catch (const vb::Error &) {
    }
}

void requireStoredSums(const std::shared_ptr<db::Connection> &cn, const QString &table, const QString &column,
                       const QStringList &keyColumns, const QString &caption)
{
    if (!cn)
        return;
    try {
        db::requireSumsHeld(cn, table, column, keyColumns, db::adCurrency, caption);
    } catch (const db::SumNotHeld &) {
        throw;
    } catch (const vb::Error &) {
    }
}

namespace {

// Throws db::SumNotHeld naming `a.caption` and the rows whose `a.rowColumns` cannot be added
// and subtracted within the row as amounts of money.
void requireRowSums(const std::shared_ptr<db::Connection> &cn, const SummedAmount &a)
{
    QStringList fields;
    for (const QString &k : a.keyColumns)
        fields << QStringLiteral("[%1]").arg(k);
    // The keys are selected first, so below index k is a key and keys + c an amount: with two keys
    // the first amount is field 2.
    for (const QString &c : a.rowColumns)
        fields << QStringLiteral("[%1]").arg(c);
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("SELECT %1 FROM %2").arg(fields.join(QLatin1Char(',')), a.table), cn, db::adOpenStatic,
            db::adLockReadOnly, db::adCmdText);
    const int keys = int(a.keyColumns.size());
    const long double limit = db::sumLimit(db::adCurrency);
    QStringList rows;
    for (long i = 1, n = rs.RecordCount(); i <= n; ++i) {
        long double magnitude = 0;
        for (int c = 0; c < int(a.rowColumns.size()); ++c) {
            const vb::Variant v = rs.fieldValueAt(i, keys + c);
            if (v.isNull() || v.isEmpty())
                continue;
            try {
                // Magnitudes are added because the report may add or subtract each column. 600 and
                // -500 count as 1100, which covers 600-(-500) as well as 600+(-500). A value that
                // CDbl refuses adds nothing.
                magnitude += std::fabs(static_cast<long double>(vb::CDbl(v)));
            } catch (const vb::Error &) {
            }
        }
        // Written as a negated <= so that a NaN total, which compares false with everything, is
        // refused too.
        if (!(magnitude <= limit)) {
            QStringList key;
            for (int k = 0; k < keys; ++k) {
                const vb::Variant v = rs.fieldValueAt(i, k);
                key << (v.isNull() ? QString() : v.toString().trimmed());
            }
            // A row is named by its trimmed keys, as in "4000/17"; a Null key leaves its place
            // empty but keeps the slash.
            rows << key.join(QLatin1Char('/'));
        }
    }
    if (!rows.isEmpty())
        throw db::SumNotHeld(a.caption, rows);
}

} // namespace

// Sorts the amounts into passes, then runs them in turn; the first refusal ends the check.
// Grouping can change the order: with A and C on one table and keys and B on another, the passes
// are {A, C} and {B}, so C is checked before B.
void requireSummedAmounts(const std::shared_ptr<db::Connection> &cn, const std::vector<SummedAmount> &amounts)
{
    if (!cn)
        return;
    // The amounts of one table named by the same rows are read in one pass over it.
    std::vector<std::pair<const SummedAmount *, std::vector<std::pair<QString, QString>>>> passes;
    for (const SummedAmount &a : amounts) {
        if (!a.rowColumns.isEmpty()) {
            // The empty column list marks a row check for the loop below. The pointer stays good
            // because `amounts` outlives `passes`.
            passes.push_back({&a, {}});
            continue;
        }
        auto same = std::find_if(passes.begin(), passes.end(), [&](const auto &p) {
            return p.first->rowColumns.isEmpty() && p.first->table == a.table && p.first->keyColumns == a.keyColumns;
        });
        if (same == passes.end())
            same = passes.insert(passes.end(), {&a, {}});
        same->second.emplace_back(a.amount, a.caption);
    }
    for (const auto &[first, columns] : passes) {
        try {
            if (columns.empty())
                requireRowSums(cn, *first);
            else
                db::requireSumsHeld(cn, first->table, columns, first->keyColumns, db::adCurrency);
        } catch (const db::SumNotHeld &) {
            throw;
        } catch (const vb::Error &) {
            // An amount this file cannot compute (a column it lacks) leaves the others checked.
            if (columns.size() > 1)
                for (const auto &[amount, caption] : columns)
                    try {
                        // Repeats the failed pass one amount at a time, so one bad expression does
                        // not hide a refusal in another. A pass of a single amount is not
                        // repeated, since it would only fail the same way.
                        db::requireSumsHeld(cn, first->table, amount, first->keyColumns, db::adCurrency, caption);
                    } catch (const db::SumNotHeld &) {
                        throw;
                    } catch (const vb::Error &) {
                    }
        }
    }
}

void requireSumsWhileSumming(const std::function<void()> &work, const std::function<void()> &name)
{
    try {
        work();
    } catch (const vb::Error &e) {
        // SumNotHeld is known by its type and a money overflow by its number; both count as a
        // refusal.
        const bool refused = dynamic_cast<const db::SumNotHeld *>(&e) || e.number() == vb::err::Overflow;
        if (!refused)
            throw;
        // The refusal as the checks of the whole tables name it; the work's own when they pass.
        name();
        // Reached only when name() threw nothing. A bare throw passes on the work's own error with
        // its full type, which tellSumNotHeld needs.
        throw;
    }
}

void requireLedgerSums()
{
    const auto &c = connections();
    // cnGKShape is taken when set, otherwise cnGK. The find keeps a connection that also serves as
    // the archive from being read twice.
    std::vector<std::shared_ptr<db::Connection>> files;
    // The working year's file once (its two connections read the same postings), and the archive.
    for (const auto &cn : {c.cnGKShape ? c.cnGKShape : c.cnGK, c.cnGKArh})
        if (cn && std::find(files.begin(), files.end(), cn) == files.end())
            files.push_back(cn);
    for (const auto &cn : files)
        requireLedgerSums(cn);
}

bool ledgerSumsHeld()
{
    try {
        requireLedgerSums();
    } catch (const vb::Error &e) {
        showError(e);
        return false;
    }
    return true;
}

bool tellSumNotHeld(const vb::Error &e)
{
    return tellSumNotHeld(e, ui::prompter());
}

bool tellSumNotHeld(const vb::Error &e, ui::Prompter &prompter)
{
    // The type decides, so callers must catch and pass the error by reference: a copy made as
    // plain vb::Error would no longer be recognised.
    if (!dynamic_cast<const db::SumNotHeld *>(&e))
        return false;
    prompter.msgBox(e.description(), ui::vbExclamation, QStringLiteral("Napaka"));
    return true;
}

void showError(const vb::Error &e)
{
    if (!tellSumNotHeld(e))
        ui::showErrorBox(e);
}

} // namespace core
