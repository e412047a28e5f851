#include "core/ownindexes.h"

#include "core/globals.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/vb/error.h"

namespace core {

namespace {

bool sameColumns(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

const std::vector<OwnIndex> &ownIndexes()
{
    static const std::vector<OwnIndex> list = {
        // The cumulative statement by month, kind and cost centre.
        {QStringLiteral("OBOL_KUMULATIVNI"), QStringLiteral("kljuc"),
         {QStringLiteral("MESEC"), QStringLiteral("SKONTO"), QStringLiteral("STRM")}},
        // The plan by kind (the plan's editors and the comparison's seeks) …
        {QStringLiteral("plan"), QStringLiteral("Strm"), {QStringLiteral("vsp"), QStringLiteral("Strm")}},
        // … and by cost centre (the comparison of one cost centre or group reads only its rows).
        {QStringLiteral("plan"), QStringLiteral("StrmVsp"), {QStringLiteral("Strm"), QStringLiteral("vsp")}},
    };
    return list;
}

void addMissingOwnIndexes(const std::shared_ptr<db::Connection> &cn)
{
    if (!cn || !cn->isOpen() || cn->isSqlServer() || !cn->sqliteHandle())
        return;
    db::Catalog catalog(cn);
    for (const OwnIndex &wanted : ownIndexes()) {
        try {
            if (!catalog.hasTable(wanted.table) || catalog.Table(wanted.table).Type != QLatin1String("TABLE"))
                continue;
            bool present = false;
            for (const db::CatalogIndex &i : catalog.Indexes(wanted.table))
                present = present || sameColumns(i.Columns, wanted.columns);
            if (present)
                continue;
            db::CatalogIndex index;
            index.Name = wanted.name;
            index.Columns = wanted.columns;
            catalog.AppendIndex(wanted.table, index);
        } catch (const vb::Error &) {
            // Read without the index until an opening can add it: slower, never wrong.
        }
    }
}

void addMissingOwnIndexes()
{
    const Connections &c = connections();
    addMissingOwnIndexes(c.cnZevShape);
    if (c.cnZev && c.cnZev != c.cnZevShape
        && !(c.cnZevShape && c.cnZevShape->isOpen() && c.cnZev->isOpen()
             && c.cnZev->databaseFile() == c.cnZevShape->databaseFile()))
        addMissingOwnIndexes(c.cnZev);
}

} // namespace core
