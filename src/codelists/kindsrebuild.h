#pragma once
// The kinds of revenue and expense made anew from the chart of accounts: every account of
// class 4 or 7 with `digits` characters becomes a kind, and every longer account of those
// classes is pointed to the kind of its first `digits` characters. All of it runs in one
// transaction on the ledger connection: a failure leaves the kinds and the chart as they were.
// A kind the rebuild would delete while a row or a settings key names it refuses the whole rebuild
// (kindsinuse.h); the kind set by hand for an account of a class other than 4 and 7 stays.
// The rebuild deletes every kind of the variant (the allocation kinds among them), so it is for
// the highest level alone and takes only a digit count of 1, 2 or 3.
#include <QString>

#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace codelists {

struct KindsRebuild {
    std::shared_ptr<db::Connection> ledger;  // cnGK: the kinds table and the linked chart
    std::shared_ptr<db::Connection> chart;   // cnTol: the chart read
    bool sqlServer = false;                  // sqlGK
    QString kindsTable;                      // obolVspTable
    QString variant;                         // obolIzbrani
};

// The level a user needs for the rebuild.
inline const QString kKindsRebuildLevel = QStringLiteral("00");
// The caption of the digit count's box, by which a refusal names it.
inline const QString kDigitCountCaption = QStringLiteral("Število mest kontov (1,2,3)");

// The digit count typed, read as its check reads it (0 when it is no whole 1, 2 or 3).
int digitCountOf(const QString &text);
// The words that refuse a typed digit count other than a whole 1, 2 or 3; nullopt for one.
std::optional<QString> digitCountRefusal(const QString &text);
// Runs the rebuild; throws vb::Error after rolling back. A digit count other than 1, 2 or 3 is
// refused (vb::Error with the refusal's words) before anything is deleted.
void rebuildKinds(const KindsRebuild &in, const QString &digits);

} // namespace codelists
