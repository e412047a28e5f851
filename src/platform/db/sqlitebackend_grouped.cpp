// The SQLite backend's grouped reads: a query's rows summed, counted or picked by groups in SQLite,
// each sum refused when its column cannot hold it.
#include "platform/db/sqlitebackend_p.h"

#include "platform/db/columnsums.h"
#include "platform/db/dberror.h"
#include "platform/vb/error.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace db {

using namespace sqliteimpl;

std::optional<GroupedRows> SqliteBackend::groupedQuery(const QString &jetSql, const QStringList &by,
                                                      const std::vector<GroupAggregate> &aggregates)
{
    TranslatedSql t;
    try {
        t = translate(jetSql);
    } catch (const vb::Error &) {
        return std::nullopt; // the full read reports it
    }
    if (t.kind != TranslatedSql::Select || !t.attach.isEmpty())
        return std::nullopt;
    startCommand();
    GroupedRows out;
    std::vector<int> types;
    {
        Stmt probe(prepare(t.sql));
        describeColumns(probe, false, &t, out.groups, types);
    }
    out.query = std::move(out.groups.columns);
    out.groups.columns.clear();
    // A column of the query by its name (any letter case); -1 when it is not there. A name the
    // query gives twice is its first column of that name, as SQLite reads the bare name.
    auto find = [&](QString name) {
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        for (size_t i = 0; i < out.query.size(); ++i)
            if (out.query[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    QStringList select, group;
    std::vector<int> summed;    // per aggregate: the query column of a SUM, -1 none
    std::vector<int> outTypes;     // per result column: the ADO type to read it as, -1 native
    std::vector<int> typeSource;   // per result column: the query column whose type it tells, -1 none
    for (const QString &b : by) {
        const int i = find(b);
        if (i < 0)
            return std::nullopt;
        out.by.push_back(i);
        const QString q = quoteIdent(out.query[i].name);
        select << q;
        group << q + QStringLiteral(" COLLATE SLNOCASE");
        outTypes.push_back(types[i]);
        typeSource.push_back(i);
    }
    for (const GroupAggregate &a : aggregates) {
        const QString fn = a.function.toUpper();
        int i = -1;
        if (!a.column.isEmpty()) {
            i = find(a.column);
            if (i < 0)
                return std::nullopt;
        } else if (fn != QLatin1String("COUNT")) {
            return std::nullopt;
        }
        out.aggregated.push_back(i);
        const QString q = i >= 0 ? quoteIdent(out.query[i].name) : QString();
        if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
            select << fn.toLower() + QLatin1Char('(') + q + QLatin1Char(')');
        } else if (fn == QLatin1String("COUNT")) {
            select << (i >= 0 ? QStringLiteral("count(%1)").arg(q) : QStringLiteral("count(*)"));
        } else if (fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
            select << QStringLiteral("%1(%2 COLLATE SLNOCASE)").arg(fn.toLower(), q);
        } else if (fn == QLatin1String("ANY")) {
            select << QStringLiteral("jet_first(%1) FILTER (WHERE %1 IS NOT NULL)").arg(q);
        } else {
            return std::nullopt;
        }
        const bool keepsType = fn == QLatin1String("MIN") || fn == QLatin1String("MAX") || fn == QLatin1String("ANY");
        outTypes.push_back(keepsType ? types[i] : -1);
        typeSource.push_back(keepsType ? i : -1);
        summed.push_back(fn == QLatin1String("SUM") && i >= 0 ? i : -1);
    }
    // Without groups the aggregates of all rows make the one row.
    const QString sql = group.isEmpty()
        ? QStringLiteral("SELECT %1 FROM (%2) AS zev_groups").arg(select.join(QStringLiteral(", ")), t.sql)
        : QStringLiteral("SELECT %1 FROM (%2) AS zev_groups GROUP BY %3 ORDER BY %3")
              .arg(select.join(QStringLiteral(", ")), t.sql, group.join(QStringLiteral(", ")));
    Stmt st(prepare(sql));
    const int n = sqlite3_column_count(st);
    out.groups.columns.resize(n);
    for (int c = 0; c < n; ++c)
        out.groups.columns[c].name = QString::fromUtf8(sqlite3_column_name(st, c));
    int rc;
    const int keys = static_cast<int>(out.by.size());
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // A group's sum its column cannot hold (money past the range of money, a floating sum past
        // the doubles) is refused by its column and the group's key.
        for (size_t a = 0; a < summed.size(); ++a) {
            if (summed[a] < 0)
                continue;
            sqlite3_value *v = sqlite3_column_value(st, keys + int(a));
            const double d = sqlite3_value_type(v) == SQLITE_NULL ? 0.0 : sqlite3_value_double(v);
            if (types[size_t(summed[a])] == adCurrency ? std::fabs(static_cast<long double>(d)) <= sumLimit(adCurrency)
                                                          : std::isfinite(d))
                continue;
            QStringList key;
            for (int k = 0; k < keys; ++k)
                key << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, k))).trimmed();
            throw SumNotHeld(out.query[size_t(summed[a])].name,
                             {key.isEmpty() ? QStringLiteral("vse") : key.join(QLatin1Char('/'))});
        }
        for (int c = 0; c < n; ++c) {
            sqlite3_value *v = sqlite3_column_value(st, c);
            const int ct = sqlite3_value_type(v);
            out.groups.cells.push_back(outTypes[c] < 0 ? nativeValue(v, ct) : readSqliteCell(v, outTypes[c], ct));
        }
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource, sql);
    // Columns whose type only their values tell take it from the first value in the groups.
    const size_t rows = out.groups.rowCount();
    for (size_t i = 0; i < out.query.size(); ++i) {
        if (types[i] >= 0) {
            out.query[i].type = types[i];
            continue;
        }
        int type = adVarWChar;
        for (int c = 0; c < n && type == adVarWChar; ++c) {
            if (typeSource[c] != static_cast<int>(i))
                continue;
            for (size_t r = 0; r < rows; ++r) {
                const vb::Variant &v = out.groups.at(r, c);
                if (!v.isNull()) {
                    type = adoTypeOfValue(v);
                    break;
                }
            }
        }
        out.query[i].type = type;
        out.query[i].definedSize = definedSizeOf(type);
    }
    for (int c = 0; c < n; ++c)
        out.groups.columns[c].type = typeSource[c] >= 0 ? out.query[typeSource[c]].type : adVariant;
    return out;
}

} // namespace db
