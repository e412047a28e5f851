// Sort orders the rows by each key in turn as compareForSort orders two values, descending
// keys reversed, equal rows in their read order: values of every kind in one column, texts
// shared between rows and texts of their own, and more keys than a row carries through the sort.
#include "platform/db/adofilter.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Sorts the same 400 rows in two ways and compares the orders: through setSort on a recordset, and
// by a stable sort of row indexes with compareForSort. This helper fills the caller's vector and
// builds the recordset from it, so index 0 in the vector and the first row read are the same row.
std::shared_ptr<db::Recordset> mixedRows(std::vector<std::vector<vb::Variant>> &rows)
{
    const QString shared[] = {QStringLiteral("čebela"), QStringLiteral("Cvet"), QStringLiteral("cvet"), QStringLiteral("10")};
    // 2.5 stands here both as a Double and as a Currency (raw 25000 with four decimals), so equal
    // numbers of different types meet in one column.
    const vb::Variant kinds[] = {
        vb::Variant::null(), vb::Variant(), vb::Variant::lng(3), vb::Variant(2.5), vb::Variant(vb::Currency::fromRaw(25000)),
        vb::Variant(vb::Currency::fromRaw(-1)), vb::Variant(vb::DateSerial(1900, 1, 2)), vb::Variant(true), vb::Variant(false),
        vb::Variant(QStringLiteral("10")), vb::Variant(QStringLiteral("abc")), vb::Variant(QStringLiteral("ABC")),
        vb::Variant(QStringLiteral("Žaga")), vb::Variant(QString()),
    };
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        // The fixed seed and wrapping unsigned arithmetic give the same rows on every run. The low
        // bits of such a generator repeat after short cycles, so the shift drops them.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int r = 0; r < 400; ++r) {
        std::vector<vb::Variant> row;
        row.push_back(kinds[next(std::size(kinds))]);
        row.push_back(next(3) == 0 ? vb::Variant(QStringLiteral("cvet %1").arg(next(4))) : vb::Variant(shared[next(4)]));
        row.push_back(next(5) == 0 ? vb::Variant::null() : vb::Variant(vb::Currency::fromRaw(int64_t(next(5)) * 5000 - 10000)));
        row.push_back(vb::Variant(double(next(4)) / 4));
        row.push_back(vb::Variant::lng(int32_t(next(3))));
        row.push_back(vb::Variant(QStringLiteral("x%1").arg(next(2))));
        rows.push_back(row);
    }
    std::vector<db::ColumnDef> columns(6);
    const char *names[] = {"A", "B", "C", "D", "E", "F"};
    const int types[] = {db::adVariant, db::adVarWChar, db::adCurrency, db::adDouble, db::adInteger, db::adVarWChar};
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].name = QString::fromLatin1(names[i]);
        columns[i].type = types[i];
    }
    return db::Recordset::fromRows(columns, rows);
}

} // namespace

TEST(RecordsetSort, EachKeyInTurnAsCompareForSort)
{
    std::vector<std::vector<vb::Variant>> rows;
    auto rs = mixedRows(rows);
    // The text and the two vectors state one sort and must change together: "C DESC, D, B" is
    // columns 2, 3, 1 with only the first descending.
    const struct {
        const char *sort;
        std::vector<int> columns;
        std::vector<bool> descending;
    } cases[] = {
        {"A", {0}, {false}},
        {"A DESC", {0}, {true}},
        {"B, A DESC", {1, 0}, {false, true}},
        {"C DESC, D, B", {2, 3, 1}, {true, false, false}},
        {"E, D DESC, C, B DESC, A", {4, 3, 2, 1, 0}, {false, true, false, true, false}},
        {"F DESC, E, D, C DESC, B, A DESC", {5, 4, 3, 2, 1, 0}, {true, false, false, true, false, true}},
    };
    for (const auto &c : cases) {
        std::vector<size_t> expected(rows.size());
        std::iota(expected.begin(), expected.end(), size_t(0));
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < c.columns.size(); ++k) {
                const int r = db::compareForSort(rows[a][c.columns[k]], rows[b][c.columns[k]]);
                if (r != 0)
                    return c.descending[k] ? r > 0 : r < 0;
            }
            // Rows equal in every key compare as not less, which a valid ordering needs and which
            // lets stable_sort keep their read order, under descending keys too.
            return false;
        });
        // The recordset still carries the previous case's order here, yet ties must fall back to
        // read order.
        rs->setSort(QString::fromLatin1(c.sort));
        std::vector<size_t> got;
        // A bookmark counts rows from 1 in read order whatever the sort, so one less is the index
        // into rows.
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
            got.push_back(size_t(rs->Bookmark().toDouble()) - 1);
        EXPECT_EQ(got, expected) << c.sort;
    }
    rs->setSort(QString());
    std::vector<size_t> got;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        got.push_back(size_t(rs->Bookmark().toDouble()) - 1);
    std::vector<size_t> readOrder(rows.size());
    std::iota(readOrder.begin(), readOrder.end(), size_t(0));
    EXPECT_EQ(got, readOrder);
}
