/*
 * Supplies the lists of cost centres a statement window works with. One part turns a level and its
 * conditions into a query on NALOGI, opens it on the code-list connection and reads the typed code
 * length of "Zbirno". The other walks an already open statement recordset and builds an in-memory
 * list of the codes with a non-zero amount, taking descriptions from the code list.
 */
#include "obol/levels.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/grid/fieldcheck.h"
#include "platform/vb/numberread.h"

#include <cmath>

namespace {
// Empty text and a single blank both sort no higher than one blank, so neither counts as given.
bool given(const QString &s) { return s > QLatin1String(" "); }
} // namespace

namespace obol {


QString levelListQuery(Level level, const QString &condition, const QString &dejavnost, int n)
{
    // Whole, so that an "or" in it does not swallow the level's own terms.
    const QString dnFilter = given(condition) ? QLatin1Char('(') + condition + QLatin1Char(')') : QString();
    const QString head = QStringLiteral("SELECT * FROM NALOGI ");
    const QString order = QStringLiteral(" order by nalog ");
    switch (level) {
    case Level::Analiticno: {
        QString sql = head;
        if (given(dnFilter)) {
            sql += QStringLiteral(" where ") + dnFilter;
            // Appended as it stands, without parentheses, unlike the cost-centre condition.
            if (given(dejavnost))
                sql += QStringLiteral(" and ") + dejavnost;
        } else if (given(dejavnost)) {
            sql += QStringLiteral(" where ") + dejavnost;
        }
        return sql + order;
    }
    // With n = 4 and the condition "a=1 or b=2" the text becomes "SELECT * FROM NALOGI where (a=1
    // or b=2) and Len(nalog) = 4 order by nalog".
    case Level::Zbirno:
        if (given(dnFilter))
            return head + QStringLiteral("where ") + dnFilter + QStringLiteral(" and Len(nalog) = ") + QString::number(n)
                + order;
        return head + QStringLiteral("where ") + QStringLiteral(" Len(nalog) = ") + QString::number(n) + order;
    case Level::Enomestno:
        if (given(dnFilter))
            return head + QStringLiteral("where ") + dnFilter + QStringLiteral(" and len(nalog)=1") + order;
        return head + QStringLiteral("where ") + QStringLiteral(" len(nalog)=1") + order;
    }
    return {};
}

std::shared_ptr<db::Recordset> openLevelList(const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnTol, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

bool zbirHeld(const QString &nzbir)
{
    // The bound is tested before any fraction is cut, so 32767 is held and 32767.5 is not.
    const vb::NumberRead n = vb::readNumber(nzbir, vb::NumberType::Double, vb::NumberSyntax::Leading);
    return n.ok() && std::fabs(n.number()) <= 32767;
}

int zbirLength(const QString &nzbir)
{
    return zbirHeld(nzbir) ? int(vb::readNumber(nzbir, vb::NumberType::Double, vb::NumberSyntax::Leading).number()) : 0;
}

std::optional<QString> zbirRefusal(const QString &nzbir)
{
    return grid::wholeNumberRefusal(nzbir, QStringLiteral("Zbirno"), 1, kLongestCode);
}

} // namespace obol

#include "core/tols.h"

#include <QHash>
#include <QSet>

namespace obol {

std::shared_ptr<db::Recordset> kreirajNaloge(db::Recordset &rsObol, const std::optional<QStringList> &codes,
                                             const QString &dejavnost)
{
    QSet<QString> own;
    // No codes at all means no restriction, while a given but empty list lets no row through.
    if (codes)
        for (const QString &c : *codes)
            own.insert(c.trimmed().toUpper());
    auto list = std::make_shared<db::Recordset>();
    list->Fields().Append(QStringLiteral("Nalog"), db::adVarChar, 15);
    list->Fields().Append(QStringLiteral("Opis"), db::adVarChar, 50);
    list->Open();

    // Filter, sort and moves go to a clone, so the caller's recordset keeps its own position and
    // filter.
    auto copy = rsObol.Clone();
    copy->setFilter(QStringLiteral("znesek<>0"));
    copy->setSort(QStringLiteral("nalog"));
    if (copy->RecordCount() > 0)
        copy->MoveFirst();

    // Descriptions are read once into a hash instead of one query per code.
    QHash<QString, QString> opisi;
    {
        db::Recordset names;
        names.setCursorLocation(db::adUseClient);
        names.Open(QStringLiteral("SELECT nalog, opis FROM nalogi"), core::connections().cnTol, db::adOpenStatic,
                   db::adLockReadOnly, db::adCmdText);
        while (!names.EOF()) {
            opisi.insert(core::NzString(names.Fields(QStringLiteral("nalog"))),
                         core::NzString(names.Fields(QStringLiteral("opis"))));
            names.MoveNext();
        }
    }

    // The rows are sorted by code, so comparing with the last code taken is enough to drop
    // repeats.
    QString previous = QStringLiteral("?????????");
    const QStringList names{QStringLiteral("Nalog"), QStringLiteral("Opis")};
    while (!copy->EOF()) {
        const QString code = core::NzString(copy->Fields(QStringLiteral("nalog")));
        // With dejavnost "2" the code "0421" passes, its third character being 2; a code shorter
        // than three characters has none and is left out.
        if ((dejavnost.isEmpty() || code.mid(2, 1) == dejavnost) && code != previous
            && (!codes || own.contains(code.trimmed().toUpper()))) {
            previous = code;
            const auto it = opisi.constFind(code);
            list->AddNew(names, {vb::Variant(code), vb::Variant(it != opisi.constEnd() ? *it : QStringLiteral(" "))});
        }
        copy->MoveNext();
    }
    copy->Close();
    if (list->RecordCount() > 0)
        list->MoveFirst();
    return list;
}

} // namespace obol
