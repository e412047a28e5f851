#pragma once
// The aggregates of a COMPUTE (SUM, AVG, COUNT, MIN, MAX, ANY, STDEV) as the data-shaping
// provider reckons them, the types of their result columns, and their values where the database
// grouped the rows.
#include "platform/db/rowdata.h"
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace db::shape {

// Order of two values as Jet sorts them: Null first, texts without regard to case in the
// Slovenian alphabet, numbers and dates by value.
int orderOf(const vb::Variant &a, const vb::Variant &b);

// One aggregate of a group's values (`fn` upper-cased). A sum of amounts of money no amount
// holds, or of floating amounts past the largest double, is refused (SumNotHeld without a
// column, which the caller names).
class Aggregator {
public:
    Aggregator(QString fn, int columnType);
    void addRow() { ++rows_; }
    void add(const vb::Variant &v);
    vb::Variant result() const;
    // COUNT(*) counts the rows, not the values.
    void countRows() { countAll_ = true; }

private:
    QString fn_;
    int columnType_;
    long rows_ = 0;
    long count_ = 0;
    bool countAll_ = false;
    bool haveFirst_ = false;
    vb::Variant first_ = vb::Variant::null();
    bool exact_ = true;
    bool allCurrency_ = true;
    bool allWhole_ = true;
    int64_t raw_ = 0;
    double dsum_ = 0;
    double dsumsq_ = 0;
};

// The column type of an aggregate's results.
int aggregateType(const QString &fn, int sourceType, const std::vector<vb::Variant> &values);
// Makes the values of one aggregate column agree with its type.
void harmonise(std::vector<vb::Variant> &values, int type);
long sizeOfType(int type);
ColumnDef computedColumn(const QString &name, int type);
// Whether the database can group the aggregate `fn`.
bool groupsInDatabase(const QString &fn);
// An aggregate's value from the database as the provider's own grouping gives it.
vb::Variant aggregateValue(const QString &fn, int sourceType, const vb::Variant &v);

} // namespace db::shape
