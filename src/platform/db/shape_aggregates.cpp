// The aggregates of a COMPUTE: the values of a chapter's column added up, counted, compared and
// spread as the provider reckons them itself, the types of their columns, and their values as
// the database gives them where it groups the rows.
#include "platform/db/shape_aggregates.h"

#include "platform/db/ado.h"
#include "platform/db/columnsums.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace db::shape {

namespace {

bool isWholeType(vb::VarType t)
{
    return t == vb::VarType::Long || t == vb::VarType::Integer || t == vb::VarType::Boolean;
}

} // namespace

// Order of two values as Jet sorts them: Null first, texts without regard to case in the
// Slovenian alphabet, numbers and dates by value.
int orderOf(const vb::Variant &a, const vb::Variant &b)
{
    const bool an = a.isNull() || a.isEmpty(), bn = b.isNull() || b.isEmpty();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    try {
        if (const auto c = vb::compare(a, b, vb::CompareMode::Text))
            return *c;
    } catch (const vb::Error &) {
    }
    const int ta = static_cast<int>(a.type()), tb = static_cast<int>(b.type());
    if (ta != tb)
        return ta < tb ? -1 : 1;
    return vb::textCompare(vb::CStr(a), vb::CStr(b));
}

Aggregator::Aggregator(QString fn, int columnType) : fn_(std::move(fn)), columnType_(columnType) {}

void Aggregator::add(const vb::Variant &v)
{
    if (fn_ == QLatin1String("ANY")) {
        if (!haveFirst_ && !v.isNull() && !v.isEmpty()) {
            first_ = v;
            haveFirst_ = true;
        }
        return;
    }
    if (v.isNull() || v.isEmpty())
        return;
    ++count_;
    if (fn_ == QLatin1String("COUNT"))
        return;
    if (fn_ == QLatin1String("MIN") || fn_ == QLatin1String("MAX")) {
        if (!haveFirst_) {
            first_ = v;
            haveFirst_ = true;
        } else {
            const int c = orderOf(v, first_);
            if ((fn_ == QLatin1String("MIN") && c < 0) || (fn_ == QLatin1String("MAX") && c > 0))
                first_ = v;
        }
        return;
    }
    // SUM, AVG, STDEV
    const vb::VarType t = v.type();
    if (t != vb::VarType::Currency)
        allCurrency_ = false;
    if (!isWholeType(t))
        allWhole_ = false;
    double d = 0;
    if (t == vb::VarType::Date)
        d = v.dateValue().serial;
    else
        d = vb::CDbl(v);
    dsum_ += d;
    dsumsq_ += d * d;
    if (!exact_)
        return;
    int64_t part = 0;
    if (t == vb::VarType::Currency) {
        part = v.currencyValue().raw;
    } else {
        // A money amount read as a binary fraction: take its nearest ten-thousandth when it
        // stands within rounding noise of it, so that sums carry no binary residue.
        const double r = d * 10000.0;
        const std::optional<int64_t> nearest = std::isfinite(r) && std::fabs(r) <= 9.0e17 ? vb::tenThousandthsOf(d)
                                                                                          : std::nullopt;
        if (!nearest || std::fabs(r - static_cast<double>(*nearest)) > 1e-6 + 1e-14 * std::fabs(r)) {
            exact_ = false;
            return;
        }
        part = *nearest;
    }
    if (__builtin_add_overflow(raw_, part, &raw_))
        exact_ = false;
}

vb::Variant Aggregator::result() const
{
    if (fn_ == QLatin1String("COUNT"))
        return vb::Variant(static_cast<int>(countAll_ ? rows_ : count_));
    if (fn_ == QLatin1String("ANY") || fn_ == QLatin1String("MIN") || fn_ == QLatin1String("MAX"))
        return haveFirst_ ? first_ : vb::Variant::null();
    if (count_ == 0)
        return vb::Variant::null();
    const bool money = columnType_ == adCurrency || allCurrency_;
    // So is a sum of floating amounts past the largest double, and the mean made from it:
    // never an infinite figure.
    if (!money && !exact_ && !std::isfinite(dsum_) && (fn_ == QLatin1String("SUM") || fn_ == QLatin1String("AVG")))
        throw SumNotHeld(QString(), {});
    if (fn_ == QLatin1String("SUM")) {
        // A sum of amounts of money no amount holds is refused, never wrapped or cut.
        if (money && !exact_ && !(std::fabs(static_cast<long double>(dsum_)) <= sumLimit(adCurrency)))
            throw SumNotHeld(QString(), {});
        if (money)
            return exact_ ? vb::Variant(vb::Currency::fromRaw(raw_)) : vb::Variant(vb::Currency::fromDouble(dsum_));
        if (allWhole_ && exact_ && raw_ % 10000 == 0 && std::llabs(raw_ / 10000) <= 2147483647LL)
            return vb::Variant(static_cast<int>(raw_ / 10000));
        return vb::Variant(exact_ ? vb::nearestDouble(raw_) : dsum_);
    }
    if (fn_ == QLatin1String("AVG")) {
        if (money && exact_)
            return vb::Variant(vb::Currency::fromDouble(vb::nearestDouble(raw_) / count_));
        return vb::Variant((exact_ ? vb::nearestDouble(raw_) : dsum_) / count_);
    }
    // STDEV: sample standard deviation
    if (count_ < 2)
        return vb::Variant::null();
    const double mean = dsum_ / count_;
    const double var = std::max(0.0, (dsumsq_ - count_ * mean * mean) / (count_ - 1));
    return vb::Variant(std::sqrt(var));
}

// The column type of an aggregate's results.
int aggregateType(const QString &fn, int sourceType, const std::vector<vb::Variant> &values)
{
    if (fn == QLatin1String("COUNT"))
        return adInteger;
    if (fn == QLatin1String("ANY") || fn == QLatin1String("MIN") || fn == QLatin1String("MAX"))
        return sourceType == adVariant ? adVarWChar : sourceType;
    if (fn == QLatin1String("STDEV"))
        return adDouble;
    bool allLong = true, allCurrency = true;
    for (const auto &v : values) {
        if (v.isNull())
            continue;
        if (v.type() != vb::VarType::Long)
            allLong = false;
        if (v.type() != vb::VarType::Currency)
            allCurrency = false;
    }
    if (sourceType == adCurrency || allCurrency)
        return adCurrency;
    if (fn == QLatin1String("SUM") && allLong)
        return adInteger;
    return adDouble;
}

// Makes the values of one aggregate column agree with its type.
void harmonise(std::vector<vb::Variant> &values, int type)
{
    for (auto &v : values) {
        if (v.isNull())
            continue;
        if (type == adCurrency && v.type() != vb::VarType::Currency)
            v = vb::Variant(vb::CCur(v));
        else if (type == adDouble && v.type() != vb::VarType::Double)
            v = vb::Variant(vb::CDbl(v));
    }
}

long sizeOfType(int type)
{
    switch (type) {
    case adSmallInt:
        return 2;
    case adInteger:
    case adSingle:
        return 4;
    case adBoolean:
        return 2;
    case adChapter:
        return 4;
    default:
        return 8;
    }
}

ColumnDef computedColumn(const QString &name, int type)
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.definedSize = type == adVarWChar ? 255 : sizeOfType(type);
    return c;
}

bool groupsInDatabase(const QString &fn)
{
    return fn == QLatin1String("SUM") || fn == QLatin1String("AVG") || fn == QLatin1String("COUNT") ||
           fn == QLatin1String("MIN") || fn == QLatin1String("MAX") || fn == QLatin1String("ANY");
}

// An aggregate's value from the database as the provider's own grouping gives it.
vb::Variant aggregateValue(const QString &fn, int sourceType, const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return vb::Variant::null();
    if (fn == QLatin1String("COUNT"))
        return vb::Variant(static_cast<int>(vb::CDbl(v)));
    if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
        if (sourceType == adCurrency)
            return vb::Variant(vb::Currency::fromDouble(vb::CDbl(v)));
        return v; // Long when every value was whole, else Double
    }
    return v;
}

} // namespace db::shape
