/*
 * Replaces the kinds of one variant with kinds made from the chart's accounts. The typed digit
 * count is checked first, then the kinds about to vanish are checked for uses, and only then does
 * a transaction on the ledger connection empty the table, clear the accounts' kind column, add the
 * new kinds and point the accounts at them. The chart connection serves only to read the accounts,
 * so every write falls under that one transaction.
 */
#include "codelists/kindsrebuild.h"

#include "codelists/kindsinuse.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/fieldcheck.h"
#include "platform/vb/error.h"

namespace codelists {

int digitCountOf(const QString &text)
{
    // The check, caption and range are the same as in digitCountRefusal() and rebuildKinds(), so
    // the three agree on what is a valid count; change them together.
    return grid::typedWholeNumber(text, kDigitCountCaption, 1, 3).value.value_or(0);
}

std::optional<QString> digitCountRefusal(const QString &text)
{
    return grid::wholeNumberRefusal(text, kDigitCountCaption, 1, 3);
}

void rebuildKinds(const KindsRebuild &in, const QString &digits)
{
    // Read once: the count checked is the count the rebuild uses.
    const grid::WholeNumber read = grid::typedWholeNumber(digits, kDigitCountCaption, 1, 3);
    if (!read.value)
        throw vb::Error(5, QStringLiteral("KindsRebuild"), read.refusal);
    const int n = *read.value;
    const QString column = QStringLiteral("OBOL") + in.variant;
    // A kind the rebuild deletes while rows or settings name it would leave them on a kind that
    // no longer exists: refused, naming them, before anything is deleted.
    if (const auto inUse = removedKindsInUse(in, n))
        throw vb::Error(5, QStringLiteral("KindsRebuild"), *inUse);
    in.ledger->BeginTrans();
    try {
        // Jet's own form of the statement has the asterisk, which SQL Server does not accept.
        in.ledger->Execute((in.sqlServer ? QStringLiteral("delete from ") : QStringLiteral("delete * from ")) +
                           in.kindsTable);
        // Only the accounts of classes 4 and 7 are pointed anew; the kind set by hand for an
        // account of another class stays.
        in.ledger->Execute(QStringLiteral("UPDATE KONTI SET ") + column +
                           QStringLiteral("=NULL WHERE left(konto,1)='7' or left(konto,1)='4'"));
        auto accounts = std::make_shared<db::Recordset>();
        accounts->setCursorLocation(db::adUseClient);
        accounts->Open(QStringLiteral("Select * from konti where (left(konto,1)='7' or left(konto,1)='4') and len(konto)=") +
                           QString::number(n),
                       in.chart, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        // With no account of that length the table stays empty and the kinds are not opened; the
        // commit still follows.
        if (!accounts->EOF()) {
            auto kinds = std::make_shared<db::Recordset>();
            kinds->setCursorLocation(db::adUseClient);
            kinds->Open(QStringLiteral("Select * from ") + in.kindsTable, in.ledger, db::adOpenStatic,
                        db::adLockOptimistic, db::adCmdText);
            while (!accounts->EOF()) {
                const QString konto = accounts->Fields(QStringLiteral("konto")).Value().toString();
                const vb::Variant naziv = accounts->Fields(QStringLiteral("naziv")).Value();
                kinds->AddNew();
                kinds->Fields(QStringLiteral("vsp")).setValue(konto);
                // A null name stays null; a longer one is cut to its first 50 characters.
                kinds->Fields(QStringLiteral("Opis"))
                    .setValue(naziv.isNull() ? vb::Variant::null() : vb::Variant(naziv.toString().left(50)));
                // Class 4 and group 75 are marked O, the rest of class 7 P: 400 and 751 give O,
                // 760 gives P.
                const bool expense = konto.startsWith(QLatin1Char('4')) || konto.startsWith(QLatin1String("75"));
                kinds->Fields(QStringLiteral("PO")).setValue(expense ? QStringLiteral("O") : QStringLiteral("P"));
                kinds->Update();
                accounts->MoveNext();
            }
            kinds->Close();
        }
        accounts->Close();
        // Runs after the kinds are added, and overwrites the nulls set above: with n = 2, account
        // 400100 gets kind 40.
        in.ledger->Execute(QStringLiteral(" UPDATE KONTI SET ") + column + QStringLiteral("=LEFT(KONTO,") +
                           QString::number(n) +
                           QStringLiteral(") WHERE LEN(KONTO)>3 AND (left(konto,1)='7' or left(konto,1)='4')"));
        in.ledger->CommitTrans();
    } catch (...) {
        // A rollback that fails as well is swallowed, so that the caller gets the error that broke
        // the rebuild and not the one from the rollback.
        try {
            in.ledger->RollbackTrans();
        } catch (const vb::Error &) {
        }
        throw;
    }
}

} // namespace codelists
