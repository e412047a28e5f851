#include "platform/db/shape.h"

#include "platform/db/columnsums.h"

#include "platform/db/backgroundread.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/db/shape_aggregates.h"
#include "platform/db/shape_calc.h"
#include "platform/db/shape_parser.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

#include <QHash>

#include <map>
#include <optional>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace db {

namespace {

using namespace db::shape;

const QString kSource = QStringLiteral("db.Shape");

// The rows of one chapter while the command is being built; turned into a Recordset once the
// whole result stands.
struct Chapter : vb::Object {
    RowData data;
    std::shared_ptr<Recordset> built;
};

int columnIndex(const RowData &d, const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    for (size_t c = 0; c < d.columns.size(); ++c)
        if (!d.columns[c].hidden && d.columns[c].name.compare(n, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    return -1;
}

[[noreturn]] void unknownColumn(const QString &name)
{
    raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Stolpca %1 ni v rezultatu ukaza SHAPE.").arg(name));
}

// A value of a RELATE column as the relation matches it: texts without regard to case, numbers
// and dates by value.
QString keyPart(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::String:
        return QStringLiteral("s") + v.stringValue().toCaseFolded();
    case vb::VarType::Date:
        return QStringLiteral("n") + QString::number(v.dateValue().serial, 'g', 17);
    case vb::VarType::Boolean:
        return QStringLiteral("n") + QString::number(v.boolValue() ? -1 : 0);
    default:
        return QStringLiteral("n") + QString::number(vb::CDbl(v), 'g', 17);
    }
}

// The key of a row's RELATE columns; no value when one of them is Null (such a row relates to
// nothing).
template <typename ValueAt>
std::optional<QString> relateKey(size_t columns, ValueAt valueAt)
{
    QString key;
    for (size_t k = 0; k < columns; ++k) {
        const vb::Variant &v = valueAt(k);
        if (v.isNull() || v.isEmpty())
            return std::nullopt;
        key += keyPart(v) + QChar(0x1f);
    }
    return key;
}

// The rows of `data` ordered by the columns `cols` (stable: rows of equal keys keep their order),
// and the runs of equal keys in that order ([begin, end) into it). Each row's key is read once.
void orderInGroups(const RowData &data, const std::vector<int> &cols, std::vector<size_t> &order,
                   std::vector<std::pair<size_t, size_t>> &groups)
{
    const size_t rows = data.rowCount(), width = cols.size();
    order.resize(rows);
    std::iota(order.begin(), order.end(), size_t(0));
    std::vector<vb::Variant> keys(rows * width);
    for (size_t r = 0; r < rows; ++r)
        for (size_t k = 0; k < width; ++k)
            keys[r * width + k] = data.at(r, cols[k]);
    const auto before = [&](size_t a, size_t b) {
        for (size_t k = 0; k < width; ++k) {
            const vb::Variant &x = keys[a * width + k], &y = keys[b * width + k];
            // Two texts compare by the text compare alone, as orderOf compares them.
            const int o = x.isString() && y.isString() ? vb::textCompare(x.stringValue(), y.stringValue()) : orderOf(x, y);
            if (o != 0)
                return o < 0;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), before);
    size_t start = 0;
    for (size_t i = 1; i <= order.size(); ++i)
        if (i == order.size() || before(order[start], order[i])) {
            groups.push_back({start, i});
            start = i;
        }
}

// ---- grouping done by the database ------------------------------------------------------------
//
// A COMPUTE over a query of the connection, grouped by columns of that query (or not grouped at
// all: one row of totals) and aggregating its columns, is grouped by the database: the parents come back without the child rows. Each parent's
// chapter is read only when someone reads it: the first such read runs the child query once and
// groups its rows, so that every chapter then takes its share.

// The child query's rows in groups, read on the first chapter asked for.
struct ChildGroups {
    std::shared_ptr<Connection> cn;
    QString sql;
    QStringList by;
    bool read = false;
    RowData data;
    std::vector<int> byCols;
    std::vector<size_t> order;                    // rows ordered by the BY columns (stable)
    std::vector<std::pair<size_t, size_t>> groups; // [begin, end) into order

    void readRows()
    {
        if (read)
            return;
        data = cn->backend().query(sql);
        for (const QString &b : by) {
            const int i = columnIndex(data, b);
            if (i < 0)
                unknownColumn(b);
            byCols.push_back(i);
        }
        orderInGroups(data, byCols, order, groups);
        read = true;
    }

    int compareToKey(size_t row, const std::vector<vb::Variant> &key) const
    {
        for (size_t k = 0; k < byCols.size(); ++k) {
            const int o = orderOf(data.at(row, byCols[k]), key[k]);
            if (o != 0)
                return o;
        }
        return 0;
    }

    RowData rowsOf(const std::vector<vb::Variant> &key)
    {
        readRows();
        RowData out;
        out.columns = data.columns;
        const auto it = std::partition_point(groups.begin(), groups.end(), [&](const std::pair<size_t, size_t> &g) {
            return compareToKey(order[g.first], key) < 0;
        });
        if (it != groups.end() && compareToKey(order[it->first], key) == 0)
            for (size_t i = it->first; i < it->second; ++i)
                for (size_t k = 0; k < data.columnCount(); ++k)
                    out.cells.push_back(data.at(order[i], k));
        return out;
    }
};

// A chapter whose rows are read when someone first asks for them.
class DeferredChapter : public DeferredValue {
public:
    // The rows while the command is still being built (an outer command sums over them).
    virtual const Chapter *chapter() = 0;
};

class LazyChapter : public DeferredChapter {
public:
    LazyChapter(std::shared_ptr<ChildGroups> groups, std::vector<vb::Variant> key)
        : groups_(std::move(groups)), key_(std::move(key)) {}
    vb::Variant resolve() override
    {
        RowData rows = rows_ ? rows_->data : groups_->rowsOf(key_);
        auto rs = Recordset::fromRowData(std::move(rows), groups_->cn);
        return vb::Variant(std::static_pointer_cast<vb::Object>(rs));
    }
    const Chapter *chapter() override
    {
        if (!rows_) {
            rows_ = std::make_shared<Chapter>();
            rows_->data = groups_->rowsOf(key_);
        }
        return rows_.get();
    }

private:
    std::shared_ptr<ChildGroups> groups_;
    std::vector<vb::Variant> key_;
    std::shared_ptr<Chapter> rows_;
};

const Chapter *chapterOf(const vb::Variant &v)
{
    if (!v.isObject())
        return nullptr;
    if (auto *lazy = dynamic_cast<DeferredChapter *>(v.objectValue().get()))
        return lazy->chapter();
    return dynamic_cast<const Chapter *>(v.objectValue().get());
}

// ---- a relation summed by the database --------------------------------------------------------
//
// The child query of a relation whose chapters are only summed (SUM of money, COUNT) is summed
// by the database per RELATE key; its rows are read when a chapter is first asked for, and each
// chapter then takes its share. Once every chapter has taken its rows they are let go.

struct RelatedRows {
    std::shared_ptr<Connection> cn;
    QString sql;
    QStringList childColumns;  // the child's RELATE columns
    size_t waiting = 0;        // chapters that have not taken their rows yet
    bool read = false;
    RowData data;
    QHash<QString, std::vector<size_t>> index; // RELATE key -> rows, in the query's order

    void readRows()
    {
        if (read)
            return;
        data = cn->backend().query(sql);
        if (data.columns.empty())
            raiseError(dberr::SyntaxError, kSource, QStringLiteral("Poizvedba v ukazu SHAPE ne vrne zapisov."), sql);
        std::vector<int> cols;
        for (const QString &name : childColumns) {
            const int c = columnIndex(data, name);
            if (c < 0)
                unknownColumn(name);
            cols.push_back(c);
        }
        for (size_t r = 0; r < data.rowCount(); ++r)
            if (const auto key = relateKey(cols.size(), [&](size_t k) -> vb::Variant { return data.at(r, cols[k]); }))
                index[*key].push_back(r);
        read = true;
    }

    RowData rowsOf(const std::optional<QString> &key)
    {
        readRows();
        RowData out;
        out.columns = data.columns;
        if (key) {
            const auto hit = index.constFind(*key);
            if (hit != index.constEnd()) {
                out.cells.reserve(hit->size() * data.columnCount());
                for (size_t r : *hit)
                    for (size_t k = 0; k < data.columnCount(); ++k)
                        out.cells.push_back(data.at(r, k));
            }
        }
        if (waiting > 0 && --waiting == 0) {
            data = RowData{};
            index.clear();
            read = false;
        }
        return out;
    }
};

class RelatedChapter : public DeferredChapter {
public:
    RelatedChapter(std::shared_ptr<RelatedRows> rows, std::optional<QString> key)
        : rows_(std::move(rows)), key_(std::move(key)) {}
    // Every parent row holding this chapter sees the same recordset.
    vb::Variant resolve() override
    {
        Chapter &ch = take();
        if (!ch.built) {
            ch.built = Recordset::fromRowData(std::move(ch.data), rows_->cn);
            ch.data = RowData{};
        }
        return vb::Variant(std::static_pointer_cast<vb::Object>(ch.built));
    }
    const Chapter *chapter() override { return &take(); }

private:
    Chapter &take()
    {
        if (!chapter_) {
            chapter_ = std::make_shared<Chapter>();
            chapter_->data = rows_->rowsOf(key_);
        }
        return *chapter_;
    }

    std::shared_ptr<RelatedRows> rows_;
    std::optional<QString> key_;
    std::shared_ptr<Chapter> chapter_;
};

// ---- aggregates over the chapters ----------------------------------------------------------

// The type of an aggregate's column of the child.
int sourceColumnType(const RowData &d, const QStringList &path)
{
    if (path.isEmpty())
        return adInteger;
    const int c = columnIndex(d, path[0]);
    if (c < 0)
        unknownColumn(path[0]);
    if (path.size() == 1)
        return d.columns[c].type;
    for (size_t r = 0; r < d.rowCount(); ++r)
        if (const Chapter *ch = chapterOf(d.at(r, c)))
            return sourceColumnType(ch->data, path.mid(1));
    return adVariant;
}

// Feeds the values that `path` reaches from the given rows (descending through chapters).
void feed(Aggregator &agg, const RowData &d, const std::vector<size_t> &rows, const QStringList &path)
{
    if (path.isEmpty()) {
        for (size_t r = 0; r < rows.size(); ++r)
            agg.addRow();
        agg.countRows();
        return;
    }
    const int c = columnIndex(d, path[0]);
    if (c < 0)
        unknownColumn(path[0]);
    if (path.size() == 1) {
        for (size_t r : rows) {
            agg.addRow();
            agg.add(d.at(r, c));
        }
        return;
    }
    const QStringList rest = path.mid(1);
    for (size_t r : rows) {
        if (const Chapter *ch = chapterOf(d.at(r, c))) {
            std::vector<size_t> all(ch->data.rowCount());
            std::iota(all.begin(), all.end(), size_t(0));
            feed(agg, ch->data, all, rest);
        }
    }
}

vb::Variant aggregate(const QString &fn, int columnType, const RowData &d, const std::vector<size_t> &rows,
                      const QStringList &path)
{
    Aggregator agg(fn, columnType);
    feed(agg, d, rows, path);
    return agg.result();
}

// The rows of a COMPUTE grouped by the database, each chapter read when it is first asked for;
// no value when the command does not suit it.
std::optional<RowData> computeInDatabase(const std::shared_ptr<Connection> &cn, const Command &c)
{
    if (c.action != Command::Compute || c.source.command || c.source.sql.trimmed().isEmpty())
        return std::nullopt;
    const QString alias = c.source.alias.isEmpty() ? QStringLiteral("Chapter1") : c.source.alias;
    std::vector<GroupAggregate> aggs;
    for (const Item &it : c.items) {
        if (it.kind == Item::ChapterRef) {
            if (it.reference.compare(alias, Qt::CaseInsensitive) != 0)
                return std::nullopt;
            continue;
        }
        if (it.kind != Item::Aggregate || !groupsInDatabase(it.function))
            return std::nullopt;
        QStringList path = it.path;
        if (!path.isEmpty() && path[0].compare(alias, Qt::CaseInsensitive) == 0)
            path.removeFirst();
        if (path.size() > 1 || (path.isEmpty() && it.function != QLatin1String("COUNT")))
            return std::nullopt;
        aggs.push_back({it.function, path.isEmpty() ? QString() : path[0]});
    }
    std::optional<GroupedRows> g = cn->backend().groupedQuery(c.source.sql, c.by, aggs);
    if (!g)
        return std::nullopt;
    const size_t ng = g->groups.rowCount();
    const size_t nb = g->by.size();
    auto child = std::make_shared<ChildGroups>();
    child->cn = cn;
    child->sql = c.source.sql;
    child->by = c.by;

    std::vector<ColumnDef> cols;
    std::vector<std::vector<vb::Variant>> values;
    int counter = 0;
    size_t agg = 0;
    for (const Item &it : c.items) {
        if (it.kind == Item::ChapterRef) {
            cols.push_back(computedColumn(it.name.isEmpty() ? alias : it.name, adChapter));
            std::vector<vb::Variant> v(ng);
            for (size_t r = 0; r < ng; ++r) {
                std::vector<vb::Variant> key(g->groups.cells.begin() + r * g->groups.columnCount(),
                                             g->groups.cells.begin() + r * g->groups.columnCount() + nb);
                v[r] = vb::Variant(std::shared_ptr<vb::Object>(std::make_shared<LazyChapter>(child, std::move(key))));
            }
            values.push_back(std::move(v));
            continue;
        }
        const int src = g->aggregated[agg];
        const int srcType = src >= 0 ? g->query[src].type : adInteger;
        std::vector<vb::Variant> v(ng);
        for (size_t r = 0; r < ng; ++r) {
            v[r] = aggregateValue(it.function, srcType, g->groups.at(r, nb + agg));
            // A floating sum or mean past the largest double, named as the provider's own grouping
            // names it: by the summed column and the group's BY values.
            if ((it.function == QLatin1String("SUM") || it.function == QLatin1String("AVG"))
                && v[r].type() == vb::VarType::Double && !std::isfinite(v[r].toDouble())) {
                QStringList key;
                for (size_t b = 0; b < nb; ++b)
                    key << g->groups.at(r, b).toString().trimmed();
                throw SumNotHeld(it.path.isEmpty() ? alias : it.path.last(),
                                 {key.isEmpty() ? QStringLiteral("vse") : key.join(QLatin1Char('/'))});
            }
        }
        const int type = aggregateType(it.function, srcType, v);
        harmonise(v, type);
        ColumnDef def = computedColumn(it.name.isEmpty() ? QStringLiteral("Expr%1").arg(++counter) : it.name, type);
        if ((it.function == QLatin1String("ANY") || it.function == QLatin1String("MIN") || it.function == QLatin1String("MAX"))
            && src >= 0)
            def.definedSize = g->query[src].definedSize;
        cols.push_back(def);
        values.push_back(std::move(v));
        ++agg;
    }
    for (size_t b = 0; b < nb; ++b) {
        ColumnDef def = g->query[g->by[b]];
        def.baseTable.clear();
        def.baseColumn.clear();
        def.baseSchema.clear();
        def.key = false;
        def.autoIncrement = false;
        cols.push_back(def);
        std::vector<vb::Variant> v(ng);
        for (size_t r = 0; r < ng; ++r)
            v[r] = g->groups.at(r, b);
        values.push_back(std::move(v));
    }
    RowData out;
    out.columns = std::move(cols);
    out.cells.reserve(ng * out.columns.size());
    for (size_t r = 0; r < ng; ++r)
        for (size_t k = 0; k < out.columns.size(); ++k)
            out.cells.push_back(values[k][r]);
    return out;
}

// ---- running a command ------------------------------------------------------------------------

class Engine {
public:
    explicit Engine(std::shared_ptr<Connection> cn) : cn_(std::move(cn)) {}

    RowData runTable(const TableExpr &te)
    {
        if (te.command) {
            // A nested COMPUTE is grouped by the database as a whole command is: its parents
            // come without their child rows, which are read when a chapter is first opened.
            if (auto grouped = computeInDatabase(cn_, *te.command))
                return std::move(*grouped);
            return runCommand(*te.command);
        }
        if (te.sql.trimmed().isEmpty())
            raiseError(dberr::SyntaxError, kSource, QStringLiteral("Ukaz SHAPE ima prazno poizvedbo {}."));
        RowData d = cn_->backend().query(te.sql);
        if (d.columns.empty())
            raiseError(dberr::SyntaxError, kSource, QStringLiteral("Poizvedba v ukazu SHAPE ne vrne zapisov."), te.sql);
        return d;
    }

    RowData runCommand(const Command &c)
    {
        if (c.action == Command::Append)
            readChildrenBeside(c);
        RowData src = runTable(c.source);
        switch (c.action) {
        case Command::Append:
            return append(c, std::move(src));
        case Command::Compute:
            return compute(c, std::move(src));
        case Command::None:
        default:
            return src;
        }
    }

private:
    // The child queries of an APPEND start reading on connections of their own while the parent
    // is read (an SQLite database only). Not when an aggregate follows: a relation that is only
    // summed may be summed by the database instead of being read whole.
    struct EarlyChild {
        std::unique_ptr<BackgroundRead> read;
        std::shared_ptr<RowData> rows;
    };
    std::map<const Item *, EarlyChild> early_;

    void readChildrenBeside(const Command &c)
    {
        if (std::any_of(c.items.begin(), c.items.end(), [](const Item &i) { return i.kind == Item::Aggregate; }))
            return;
        for (const Item &it : c.items) {
            if (it.kind != Item::Relation || it.child.command || it.child.sql.trimmed().isEmpty())
                continue;
            EarlyChild e;
            e.rows = std::make_shared<RowData>();
            e.read = BackgroundRead::start(*cn_, [sql = it.child.sql, rows = e.rows](const std::shared_ptr<Connection> &c) {
                *rows = c->backend().query(sql);
            });
            if (e.read)
                early_[&it] = std::move(e);
        }
    }

    // The child rows of a relation: read beside the parent when they could be, else now.
    RowData childRows(const Item &it)
    {
        const auto e = early_.find(&it);
        if (e != early_.end()) {
            EarlyChild child = std::move(e->second);
            early_.erase(e);
            if (child.read->finish() && !child.rows->columns.empty())
                return std::move(*child.rows);
        }
        return runTable(it.child);
    }

    QString unnamed(const Item &it, int &counter) const
    {
        if (!it.name.isEmpty())
            return it.name;
        ++counter;
        return (it.kind == Item::Relation ? QStringLiteral("Chapter%1") : QStringLiteral("Expr%1")).arg(counter);
    }

    // ---- COMPUTE ... BY ----
    RowData compute(const Command &c, RowData child)
    {
        const QString alias = c.source.alias.isEmpty() ? QStringLiteral("Chapter1") : c.source.alias;
        std::vector<int> by;
        for (const QString &b : c.by) {
            const int i = columnIndex(child, b);
            if (i < 0)
                unknownColumn(b);
            by.push_back(i);
        }
        // Groups: the child's rows ordered by the BY columns (stable: each group keeps the
        // rows in the order of the child query).
        std::vector<size_t> order;
        std::vector<std::pair<size_t, size_t>> groups; // [begin, end) into order
        if (by.empty()) {
            order.resize(child.rowCount());
            std::iota(order.begin(), order.end(), size_t(0));
            groups.push_back({0, order.size()});
        } else {
            orderInGroups(child, by, order, groups);
        }
        std::vector<std::vector<size_t>> groupRows(groups.size());
        for (size_t g = 0; g < groups.size(); ++g)
            groupRows[g].assign(order.begin() + groups[g].first, order.begin() + groups[g].second);

        const size_t ng = groups.size();
        std::vector<ColumnDef> cols;
        std::vector<std::vector<vb::Variant>> values; // per output column, per group
        std::vector<const Item *> calcs;
        std::vector<size_t> calcColumns;
        int counter = 0;
        for (const Item &it : c.items) {
            if (it.kind == Item::ChapterRef) {
                if (it.reference.compare(alias, Qt::CaseInsensitive) != 0)
                    unknownColumn(it.reference);
                cols.push_back(computedColumn(it.name.isEmpty() ? alias : it.name, adChapter));
                std::vector<vb::Variant> v(ng);
                for (size_t g = 0; g < ng; ++g) {
                    auto ch = std::make_shared<Chapter>();
                    ch->data.columns = child.columns;
                    ch->data.cells.reserve(groupRows[g].size() * child.columnCount());
                    for (size_t r : groupRows[g])
                        for (size_t k = 0; k < child.columnCount(); ++k)
                            ch->data.cells.push_back(child.at(r, k));
                    v[g] = vb::Variant(std::shared_ptr<vb::Object>(ch));
                }
                values.push_back(std::move(v));
            } else if (it.kind == Item::Aggregate) {
                QStringList path = it.path;
                if (!path.isEmpty() && path[0].compare(alias, Qt::CaseInsensitive) == 0)
                    path.removeFirst();
                const int srcType = sourceColumnType(child, path);
                std::vector<vb::Variant> v(ng);
                for (size_t g = 0; g < ng; ++g) {
                    try {
                        v[g] = aggregate(it.function, srcType, child, groupRows[g], path);
                    } catch (const SumNotHeld &) {
                        // Named by the summed column and the group's BY values.
                        QStringList key;
                        if (!groupRows[g].empty())
                            for (int b : by)
                                key << child.at(groupRows[g].front(), size_t(b)).toString().trimmed();
                        throw SumNotHeld(path.isEmpty() ? alias : path.last(),
                                         {key.isEmpty() ? QStringLiteral("vse") : key.join(QLatin1Char('/'))});
                    }
                }
                const int type = aggregateType(it.function, srcType, v);
                harmonise(v, type);
                ColumnDef def = computedColumn(unnamed(it, counter), type);
                if ((it.function == QLatin1String("ANY") || it.function == QLatin1String("MIN")
                     || it.function == QLatin1String("MAX")) && path.size() == 1)
                    def.definedSize = child.columns[columnIndex(child, path[0])].definedSize;
                cols.push_back(def);
                values.push_back(std::move(v));
            } else if (it.kind == Item::Calc) {
                cols.push_back(computedColumn(unnamed(it, counter), adVariant));
                values.emplace_back(ng);
                calcs.push_back(&it);
                calcColumns.push_back(cols.size() - 1);
            } else {
                raiseError(dberr::SyntaxError, kSource, QStringLiteral("Povezava RELATE ni mogoča v COMPUTE."));
            }
        }
        for (int col : by) {
            ColumnDef def = child.columns[col];
            def.baseTable.clear();
            def.baseColumn.clear();
            def.baseSchema.clear();
            def.key = false;
            def.autoIncrement = false;
            cols.push_back(def);
            std::vector<vb::Variant> v(ng);
            for (size_t g = 0; g < ng; ++g)
                v[g] = child.at(groupRows[g].front(), col);
            values.push_back(std::move(v));
        }
        evaluateCalcs(cols, values, calcs, calcColumns, ng);
        return assemble(std::move(cols), values, ng);
    }

    // CALC columns: evaluated per row over the row's other fields.
    void evaluateCalcs(std::vector<ColumnDef> &cols, std::vector<std::vector<vb::Variant>> &values,
                       const std::vector<const Item *> &calcs, const std::vector<size_t> &calcColumns, size_t rows,
                       const RowData *base = nullptr)
    {
        for (size_t k = 0; k < calcs.size(); ++k) {
            const CalcExpression expr(calcs[k]->expression);
            const size_t target = calcColumns[k];
            for (size_t r = 0; r < rows; ++r) {
                auto resolver = [&](const QString &name) -> vb::Variant {
                    return fieldOfRow(cols, values, base, r, name);
                };
                values[target][r] = expr.evaluate(resolver);
            }
            int type = adVariant;
            for (const auto &v : values[target])
                if (!v.isNull() && !v.isEmpty()) {
                    type = adoTypeOfValue(v);
                    break;
                }
            cols[target].type = type == adVariant ? adVarWChar : type;
            cols[target].definedSize = cols[target].type == adVarWChar ? 255 : sizeOfType(cols[target].type);
        }
    }

    // A field of row r: a base column (APPEND's parent) or one of the new columns.
    static vb::Variant fieldOfRow(const std::vector<ColumnDef> &cols, const std::vector<std::vector<vb::Variant>> &values,
                                  const RowData *base, size_t r, const QString &name)
    {
        QStringList tries{name};
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            tries << name.mid(dot + 1);
        for (const QString &n : tries) {
            if (base) {
                const int c = columnIndex(*base, n);
                if (c >= 0)
                    return base->at(r, c);
            }
            for (size_t c = 0; c < cols.size(); ++c)
                if (cols[c].name.compare(n, Qt::CaseInsensitive) == 0)
                    return values[c][r];
        }
        unknownColumn(name);
    }

    static RowData assemble(std::vector<ColumnDef> cols, const std::vector<std::vector<vb::Variant>> &values, size_t rows)
    {
        RowData out;
        out.columns = std::move(cols);
        out.cells.reserve(rows * out.columns.size());
        for (size_t r = 0; r < rows; ++r)
            for (size_t c = 0; c < out.columns.size(); ++c)
                out.cells.push_back(values[c][r]);
        return out;
    }

    // ---- APPEND ----

    // An aggregate over a relation's chapters as the database summed it: per parent row its value.
    struct Summed {
        std::vector<vb::Variant> values;
        int sourceType = adVariant;
    };

    // A relation whose child is a query and whose chapters are only summed here (SUM of a money
    // column, COUNT) is summed by the database per RELATE key; `chapters` then get rows read when
    // one is first asked for, and `summed` the aggregates. False when it does not suit: the
    // relation is then read whole.
    bool relateInDatabase(const Command &c, const Item &rel, const QString &name, const RowData &parent,
                          const std::vector<ColumnDef> &cols, const auto &find, const auto &valueAt,
                          std::vector<vb::Variant> &chapters, std::map<const Item *, Summed> &summed)
    {
        if (rel.child.command || rel.child.sql.trimmed().isEmpty())
            return false;
        // The aggregates after the relation that reach its chapter (a column of the parent or an
        // earlier column of that name would be found first).
        std::vector<const Item *> targets;
        const auto relIt = std::find_if(c.items.begin(), c.items.end(), [&](const Item &i) { return &i == &rel; });
        for (auto a = relIt + 1; a != c.items.end(); ++a) {
            if (a->kind != Item::Aggregate || a->path.isEmpty() || a->path[0].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (columnIndex(parent, a->path[0]) >= 0
                || std::any_of(cols.begin(), cols.end(), [&](const ColumnDef &d) {
                       return d.name.compare(a->path[0], Qt::CaseInsensitive) == 0;
                   }))
                continue;
            const bool sum = a->function == QLatin1String("SUM") && a->path.size() == 2;
            const bool count = a->function == QLatin1String("COUNT") && a->path.size() <= 2;
            if (!sum && !count)
                return false;
            targets.push_back(&*a);
        }
        if (targets.empty())
            return false;
        QStringList by;
        for (const auto &pair : rel.relate)
            by << pair.second;
        std::vector<GroupAggregate> aggs;
        for (const Item *t : targets)
            aggs.push_back({t->function, t->path.size() == 2 ? t->path[1] : QString()});
        const std::optional<GroupedRows> g = cn_->backend().groupedQuery(rel.child.sql, by, aggs);
        if (!g)
            return false;
        for (size_t k = 0; k < targets.size(); ++k)
            if (targets[k]->function == QLatin1String("SUM") && g->query[g->aggregated[k]].type != adCurrency)
                return false;
        std::vector<std::pair<bool, int>> pcols;
        for (const auto &pair : rel.relate)
            pcols.push_back(find(pair.first));

        // Groups the database told apart may be one key here (texts that differ in case beyond
        // what the database folds): their sums are added.
        struct Sum {
            bool any = false;
            int64_t raw = 0;
            long count = 0;
        };
        const size_t nb = g->by.size();
        QHash<QString, std::vector<Sum>> sums;
        for (size_t r = 0; r < g->groups.rowCount(); ++r) {
            const auto key = relateKey(nb, [&](size_t k) -> vb::Variant { return g->groups.at(r, k); });
            if (!key)
                continue;
            std::vector<Sum> &acc = sums[*key];
            acc.resize(targets.size());
            for (size_t k = 0; k < targets.size(); ++k) {
                const vb::Variant &v = g->groups.at(r, nb + k);
                if (v.isNull() || v.isEmpty())
                    continue;
                if (targets[k]->function == QLatin1String("COUNT")) {
                    acc[k].count += static_cast<long>(vb::CDbl(v));
                } else {
                    acc[k].any = true;
                    const int64_t raw = aggregateValue(targets[k]->function, adCurrency, v).currencyValue().raw;
                    if (__builtin_add_overflow(acc[k].raw, raw, &acc[k].raw))
                        return false;
                }
            }
        }

        const size_t n = parent.rowCount();
        auto rows = std::make_shared<RelatedRows>();
        rows->cn = cn_;
        rows->sql = rel.child.sql;
        rows->childColumns = by;
        rows->waiting = n;
        std::vector<std::vector<vb::Variant>> results(targets.size(), std::vector<vb::Variant>(n));
        for (size_t r = 0; r < n; ++r) {
            auto key = relateKey(pcols.size(), [&](size_t k) -> vb::Variant { return valueAt(pcols[k], r); });
            const auto hit = key ? sums.constFind(*key) : sums.constEnd();
            for (size_t k = 0; k < targets.size(); ++k) {
                const Sum *s = hit != sums.constEnd() ? &(*hit)[k] : nullptr;
                if (targets[k]->function == QLatin1String("COUNT"))
                    results[k][r] = vb::Variant(static_cast<int>(s ? s->count : 0));
                else
                    results[k][r] = s && s->any ? vb::Variant(vb::Currency::fromRaw(s->raw)) : vb::Variant::null();
            }
            chapters[r] = vb::Variant(std::shared_ptr<vb::Object>(std::make_shared<RelatedChapter>(rows, std::move(key))));
        }
        for (size_t k = 0; k < targets.size(); ++k) {
            int sourceType = adVariant;
            if (n > 0)
                sourceType = targets[k]->path.size() == 1 ? adInteger : g->query[g->aggregated[k]].type;
            summed[targets[k]] = Summed{std::move(results[k]), sourceType};
        }
        return true;
    }

    RowData append(const Command &c, RowData parent)
    {
        const size_t n = parent.rowCount();
        std::vector<ColumnDef> cols;                   // the new columns
        std::vector<std::vector<vb::Variant>> values;  // per new column, per parent row
        int counter = 0;

        // A column of the parent row: (true, index in parent) or (false, index in new columns).
        auto find = [&](const QString &name) -> std::pair<bool, int> {
            const int p = columnIndex(parent, name);
            if (p >= 0)
                return {true, p};
            for (size_t k = 0; k < cols.size(); ++k)
                if (cols[k].name.compare(name, Qt::CaseInsensitive) == 0)
                    return {false, static_cast<int>(k)};
            unknownColumn(name);
        };
        auto valueAt = [&](const std::pair<bool, int> &col, size_t r) -> vb::Variant {
            return col.first ? parent.at(r, col.second) : values[col.second][r];
        };

        std::map<const Item *, Summed> summed; // aggregates the database summed, by their item

        for (const Item &it : c.items) {
            if (it.kind == Item::Relation) {
                const QString name = unnamed(it, counter);
                std::vector<vb::Variant> chapters(n);
                if (relateInDatabase(c, it, name, parent, cols, find, valueAt, chapters, summed)) {
                    cols.push_back(computedColumn(name, adChapter));
                    values.push_back(std::move(chapters));
                    continue;
                }
                RowData child = childRows(it);
                std::vector<std::pair<bool, int>> pcols;
                std::vector<int> ccols;
                for (const auto &pair : it.relate) {
                    pcols.push_back(find(pair.first));
                    const int cc = columnIndex(child, pair.second);
                    if (cc < 0)
                        unknownColumn(pair.second);
                    ccols.push_back(cc);
                }
                QHash<QString, std::vector<size_t>> index;
                for (size_t r = 0; r < child.rowCount(); ++r) {
                    QString key;
                    bool null = false;
                    for (int cc : ccols) {
                        const vb::Variant &v = child.at(r, cc);
                        if (v.isNull() || v.isEmpty()) {
                            null = true;
                            break;
                        }
                        key += keyPart(v) + QChar(0x1f);
                    }
                    if (!null)
                        index[key].push_back(r);
                }
                std::vector<vb::Variant> v(n);
                for (size_t r = 0; r < n; ++r) {
                    auto ch = std::make_shared<Chapter>();
                    ch->data.columns = child.columns;
                    QString key;
                    bool null = false;
                    for (const auto &pc : pcols) {
                        const vb::Variant &pv = valueAt(pc, r);
                        if (pv.isNull() || pv.isEmpty()) {
                            null = true;
                            break;
                        }
                        key += keyPart(pv) + QChar(0x1f);
                    }
                    if (!null) {
                        const auto hit = index.constFind(key);
                        if (hit != index.constEnd())
                            ch->data.cells.reserve(hit->size() * child.columnCount());
                        if (hit != index.constEnd())
                            for (size_t cr : *hit)
                                for (size_t k = 0; k < child.columnCount(); ++k)
                                    ch->data.cells.push_back(child.at(cr, k));
                    }
                    v[r] = vb::Variant(std::shared_ptr<vb::Object>(ch));
                }
                cols.push_back(computedColumn(name, adChapter));
                values.push_back(std::move(v));
            } else if (it.kind == Item::Aggregate) {
                if (it.path.isEmpty())
                    unknownColumn(it.function);
                if (const auto known = summed.find(&it); known != summed.end()) {
                    std::vector<vb::Variant> v = std::move(known->second.values);
                    const int type = aggregateType(it.function, known->second.sourceType, v);
                    harmonise(v, type);
                    cols.push_back(computedColumn(unnamed(it, counter), type));
                    values.push_back(std::move(v));
                    continue;
                }
                const auto chapterCol = find(it.path[0]);
                const QStringList rest = it.path.mid(1);
                int srcType = adVariant;
                for (size_t r = 0; r < n && srcType == adVariant; ++r)
                    if (const Chapter *ch = chapterOf(valueAt(chapterCol, r)))
                        srcType = rest.isEmpty() ? adInteger : sourceColumnType(ch->data, rest);
                std::vector<vb::Variant> v(n);
                for (size_t r = 0; r < n; ++r) {
                    const Chapter *ch = chapterOf(valueAt(chapterCol, r));
                    if (!ch)
                        raiseError(dberr::SyntaxError, kSource,
                                   QStringLiteral("Stolpec %1 ni poglavje (chapter).").arg(it.path[0]));
                    std::vector<size_t> all(ch->data.rowCount());
                    std::iota(all.begin(), all.end(), size_t(0));
                    try {
                        v[r] = aggregate(it.function, srcType, ch->data, all, rest);
                    } catch (const SumNotHeld &) {
                        throw SumNotHeld(rest.isEmpty() ? it.name : rest.last(), {QStringLiteral("vse")});
                    }
                }
                const int type = aggregateType(it.function, srcType, v);
                harmonise(v, type);
                cols.push_back(computedColumn(unnamed(it, counter), type));
                values.push_back(std::move(v));
            } else if (it.kind == Item::Calc) {
                cols.push_back(computedColumn(unnamed(it, counter), adVariant));
                values.emplace_back(n);
                // Evaluated at once, so that later items may use it.
                std::vector<const Item *> one{&it};
                std::vector<size_t> oneCol{cols.size() - 1};
                evaluateCalcs(cols, values, one, oneCol, n, &parent);
            } else {
                raiseError(dberr::SyntaxError, kSource, QStringLiteral("V APPEND je mogoča le povezava, CALC ali združevanje."));
            }
        }
        RowData out;
        out.columns = parent.columns;
        const size_t pc = parent.columnCount();
        for (auto &col : cols)
            out.columns.push_back(col);
        out.cells.reserve(n * out.columns.size());
        for (size_t r = 0; r < n; ++r) {
            for (size_t k = 0; k < pc; ++k)
                out.cells.push_back(std::move(parent.at(r, k)));
            for (size_t k = 0; k < cols.size(); ++k)
                out.cells.push_back(values[k][r]);
        }
        return out;
    }

    std::shared_ptr<Connection> cn_;
};

// Chapters become recordsets on the connection, innermost first.
void materialise(RowData &d, const std::shared_ptr<Connection> &cn)
{
    for (size_t c = 0; c < d.columns.size(); ++c) {
        if (d.columns[c].type != adChapter)
            continue;
        for (size_t r = 0; r < d.rowCount(); ++r) {
            CellStore::Ref cell = d.at(r, c);
            if (!cell.isObject())
                continue;
            auto ch = std::dynamic_pointer_cast<Chapter>(cell.value().objectValue());
            if (!ch)
                continue;
            if (!ch->built) {
                materialise(ch->data, cn);
                ch->built = Recordset::fromRowData(std::move(ch->data), cn);
                ch->data = RowData{};
            }
            cell = vb::Variant(std::static_pointer_cast<vb::Object>(ch->built));
        }
    }
}

} // namespace

std::shared_ptr<Recordset> runShapeCommand(const std::shared_ptr<Connection> &connection, const QString &shapeText)
{
    if (!connection)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Povezava s podatkovno bazo ni odprta."));
    const Command command = parseShape(shapeText);
    if (auto grouped = computeInDatabase(connection, command))
        return Recordset::fromRowData(std::move(*grouped), connection);
    Engine engine(connection);
    RowData result = engine.runCommand(command);
    materialise(result, connection);
    return Recordset::fromRowData(std::move(result), connection);
}

void registerDataShaping()
{
    Connection::setShapeProvider(&runShapeCommand);
}

} // namespace db
