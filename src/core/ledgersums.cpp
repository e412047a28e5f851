#include "core/ledgersums.h"

#include "core/globals.h"
#include "platform/db/ado.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace core {

void requireLedgerSums(const std::shared_ptr<db::Connection> &cn)
{
    if (!cn)
        return;
    // Both amounts in one pass of the postings.
    static const std::vector<std::pair<QString, QString>> amounts = {
        {QStringLiteral("sitdebet"), QStringLiteral("Debet")}, {QStringLiteral("sitkredit"), QStringLiteral("Kredit")}};
    try {
        db::requireSumsHeld(cn, QStringLiteral("promet"), amounts, {QStringLiteral("konto"), QStringLiteral("stevdok")},
                            db::adCurrency);
    } catch (const db::SumNotHeld &) {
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

void requireLedgerSums()
{
    const auto &c = connections();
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
    if (!dynamic_cast<const db::SumNotHeld *>(&e))
        return false;
    ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Napaka"));
    return true;
}

void showError(const vb::Error &e)
{
    if (!tellSumNotHeld(e))
        ui::showErrorBox(e);
}

} // namespace core
