/*
 * Works out which stored kinds a rebuild would drop and whether anything still names them. The
 * kinds the chart will make again are subtracted from those stored; the uses found for the rest
 * are corrected for the chart's own kind column, and what remains becomes the text of the refusal.
 * The queries here are selects, so rebuildKinds() can ask before it opens its transaction. No
 * error is caught, so a failed read stops the rebuild too.
 */
#include "codelists/kindsinuse.h"

#include "codelists/codeuse.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace codelists {

namespace {

// The first column of a query's rows, trimmed, blanks left out.
QStringList kindsQueryColumn(const std::shared_ptr<db::Connection> &cn, const QString &sql)
{
    QStringList out;
    auto rs = cn->ExecuteRecordset(sql);
    for (; !rs->EOF(); rs->MoveNext()) {
        const vb::Variant v = rs->Fields(0).Value();
        // Null, empty and blank values end up as the same empty text and are dropped, so a row
        // without a code is not taken for a kind to be deleted.
        const QString text = v.isNull() || v.isEmpty() ? QString() : v.toString().trimmed();
        if (!text.isEmpty())
            out << text;
    }
    rs->Close();
    return out;
}

} // namespace

std::optional<QString> removedKindsInUse(const KindsRebuild &in, int digits)
{
    const QString kindColumn = QStringLiteral("OBOL") + in.variant;
    // Upper case on both sides makes the match ignore letter case. With digits 2, accounts 40 and
    // 76 make the kinds 40 and 76 again, while a stored kind 400 is matched by neither and counts
    // as removed.
    QSet<QString> made;
    for (const QString &konto :
         kindsQueryColumn(in.chart, QStringLiteral("select konto from konti where (left(konto,1)='7' or left(konto,1)='4') "
                                              "and len(konto)=")
                                   + QString::number(digits)))
        made.insert(konto.toUpper());
    QSet<QString> removed;
    for (const QString &kind : kindsQueryColumn(in.ledger, QStringLiteral("select vsp from ") + in.kindsTable))
        if (!made.contains(kind.toUpper()))
            removed.insert(kind);
    if (removed.isEmpty())
        return std::nullopt;

    QHash<QString, QList<CodeUse>> uses = usesOfCodes(in.kindsTable, removed);
    // The chart's kind column of the accounts the rebuild points again is no use: it is written
    // anew. The accounts of other classes keep theirs, and so count.
    for (auto &list : uses)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const CodeUse &u) {
                                      // A settings key stays in the list whatever its table and
                                      // column say.
                                      return !u.settings && u.table.compare(QStringLiteral("KONTI"), Qt::CaseInsensitive) == 0
                                          && u.column.compare(kindColumn, Qt::CaseInsensitive) == 0;
                                  }),
                   list.end());
    // Brings back, with a row count for each kind, the part of the erased KONTI uses that does
    // count.
    auto kept = in.chart->ExecuteRecordset(QStringLiteral("select %1, count(*) from konti where left(konto,1)<>'4' and "
                                                          "left(konto,1)<>'7' and %1>' ' group by %1")
                                               .arg(kindColumn));
    for (; !kept->EOF(); kept->MoveNext()) {
        const QString kind = kept->Fields(0).Value().toString().trimmed();
        for (const QString &r : removed)
            if (r.compare(kind, Qt::CaseInsensitive) == 0)
                uses[r] << CodeUse{QStringLiteral("šifranti"), QStringLiteral("KONTI"), kindColumn,
                                   kept->Fields(1).Value().toLong()};
    }
    kept->Close();

    // The erasing can leave a kind with an empty list, so being a key of the hash does not yet
    // mean in use.
    QStringList used;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (!it.value().isEmpty())
            used << it.key();
    if (used.isEmpty())
        return std::nullopt;
    // A hash has no fixed order; sorting keeps the message the same from one run to the next.
    std::sort(used.begin(), used.end());
    const int shown = 10;
    QString text = QStringLiteral("Vrst stroškov/prihodkov ni mogoče kreirati na novo, ker bi bile izbrisane vrste, ki "
                                  "so v uporabi (vrst: %1):")
                       .arg(used.size());
    for (int i = 0; i < std::min<int>(shown, used.size()); ++i) {
        QStringList lines;
        for (const CodeUse &u : uses.value(used[i]))
            lines << usesText({u});
        text += QStringLiteral("\r\nvrsta %1: ").arg(used[i]) + lines.join(QStringLiteral("; "));
    }
    // The count in the heading is the full one: with 12 kinds in use it says 12, ten are listed
    // and the dots stand for two.
    if (used.size() > shown)
        text += QStringLiteral("\r\n...");
    return text + QStringLiteral("\r\nZapise teh vrst najprej prenesite na vrste, ki jih kreiranje naredi.");
}

} // namespace codelists
