// Aggregates: SUM and AVG (a stored date counts as its serial number) made cent-exact (values that are whole ten-thousandths, as every
// currency value is, are added as integers, so a balance that pays off sums to exactly 0), and
// Jet's First, Last, StDev, StDevP, Var and VarP.
#include "platform/db/sqliteext_internal.h"

#include <cmath>
#include <limits>

namespace db::sqliteext {

namespace {

struct SumState {
    sqlite3_int64 count = 0;     // values that were not Null
    sqlite3_int64 intSum = 0;    // while every value is an INTEGER
    sqlite3_int64 raw = 0;       // the sum in ten-thousandths, while every value is one
    double approx = 0;           // the plain floating sum, used when neither exact form holds
    double compensation = 0;     // Kahan compensation of approx
    bool notAllInteger = false;  // a REAL was met (SQLite hands out zeroed state: false is the start)
    bool inexact = false;        // a value that is no whole number of ten-thousandths was met
    bool overflowed = false;     // approx passed the largest double
};

constexpr double kMaxRaw = 9.0e18;

void addApprox(SumState &s, double d)
{
    // A sum past the largest double stays past it: Kahan's correction would turn it into NaN,
    // which SQLite hands back as Null, a sum of nothing (the reader refuses the infinite sum).
    if (s.overflowed || !std::isfinite(d)) {
        s.overflowed = true;
        s.approx = std::isfinite(d) ? s.approx : (std::isnan(s.approx) ? d : s.approx + d);
        return;
    }
    double y = d - s.compensation;
    double t = s.approx + y;
    if (!std::isfinite(t)) {
        s.overflowed = true;
        s.approx = t;
        return;
    }
    s.compensation = (t - s.approx) - y;
    s.approx = t;
}

// The floating sum; one that passed the largest double is infinite (of either sign when both
// sides passed it), never NaN.
double approxOf(const SumState &s)
{
    return std::isnan(s.approx) ? std::numeric_limits<double>::infinity() : s.approx;
}

// A value in ten-thousandths when it is a whole number of them (within the rounding of a double).
bool toRaw(double d, sqlite3_int64 &raw)
{
    if (!(std::fabs(d * 10000.0) < kMaxRaw))
        return false;
    const std::optional<int64_t> r = vb::tenThousandthsOf(d);
    if (!r || !vb::isTenThousandths(d, *r))
        return false;
    raw = *r;
    return true;
}

void accumulate(SumState &s, sqlite3_value *v, int sign)
{
    int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    s.count += sign;
    if (type == SQLITE_INTEGER) {
        sqlite3_int64 i = sqlite3_value_int64(v);
        if (!s.notAllInteger && __builtin_add_overflow(s.intSum, sign * i, &s.intSum))
            s.notAllInteger = true;
        sqlite3_int64 scaled;
        if (!s.inexact && (__builtin_mul_overflow(i, sqlite3_int64(10000), &scaled) ||
                           __builtin_add_overflow(s.raw, sign * scaled, &s.raw)))
            s.inexact = true;
        addApprox(s, sign * static_cast<double>(i));
        return;
    }
    double d = type == SQLITE_FLOAT ? sqlite3_value_double(v) : 0.0; // a text that is no number counts 0
    if (type == SQLITE_TEXT) {
        // A stored date sums as its serial number, as Jet sums a date column.
        if (const auto date = parseIsoDate(sqlite3_value_text(v), sqlite3_value_bytes(v)))
            d = date->serial;
    }
    if (type == SQLITE_FLOAT || d != 0.0)
        s.notAllInteger = true;
    if (!s.inexact) {
        sqlite3_int64 r;
        if (!toRaw(d, r) || __builtin_add_overflow(s.raw, sign * r, &s.raw))
            s.inexact = true;
    }
    addApprox(s, sign * d);
}

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    accumulate(*s, argv[0], 1);
}

void sumInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (s)
        accumulate(*s, argv[0], -1);
}

SumState *state(sqlite3_context *ctx)
{
    return static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
}

void sumResult(sqlite3_context *ctx, SumState *s)
{
    if (!s || s->count == 0)
        return sqlite3_result_null(ctx);
    if (!s->notAllInteger)
        return sqlite3_result_int64(ctx, s->intSum);
    if (!s->inexact)
        return sqlite3_result_double(ctx, vb::nearestDouble(s->raw));
    sqlite3_result_double(ctx, approxOf(*s));
}

void sumValue(sqlite3_context *ctx) { sumResult(ctx, state(ctx)); }
void sumFinal(sqlite3_context *ctx) { sumResult(ctx, state(ctx)); }

void avgResult(sqlite3_context *ctx, SumState *s)
{
    if (!s || s->count == 0)
        return sqlite3_result_null(ctx);
    double n = static_cast<double>(s->count);
    if (!s->notAllInteger)
        return sqlite3_result_double(ctx, static_cast<double>(s->intSum) / n);
    if (!s->inexact)
        return sqlite3_result_double(ctx, vb::nearestDouble(s->raw) / n);
    sqlite3_result_double(ctx, approxOf(*s) / n);
}

void avgValue(sqlite3_context *ctx) { avgResult(ctx, state(ctx)); }
void avgFinal(sqlite3_context *ctx) { avgResult(ctx, state(ctx)); }

// First and Last: the value of the first and of the last row of the group, Null included.
struct PickState {
    sqlite3_value *value;
    bool seen;
};

template <bool Last>
void pickStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<PickState *>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    if (s->seen && !Last)
        return;
    if (s->value)
        sqlite3_value_free(s->value);
    s->value = sqlite3_value_dup(argv[0]);
    s->seen = true;
}

void pickFinal(sqlite3_context *ctx)
{
    auto *s = static_cast<PickState *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

// StDev and Var by Welford's method; the sample forms need two values, the population forms one.
struct SpreadState {
    sqlite3_int64 n;
    double mean;
    double m2;
};

void spreadStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<SpreadState *>(sqlite3_aggregate_context(ctx, sizeof(SpreadState)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    double x = type == SQLITE_TEXT ? 0.0 : sqlite3_value_double(argv[0]);
    ++s->n;
    double delta = x - s->mean;
    s->mean += delta / static_cast<double>(s->n);
    s->m2 += delta * (x - s->mean);
}

template <bool Sample, bool Root>
void spreadFinal(sqlite3_context *ctx)
{
    auto *s = static_cast<SpreadState *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_int64 minimum = Sample ? 2 : 1;
    if (!s || s->n < minimum)
        return sqlite3_result_null(ctx);
    double variance = s->m2 / static_cast<double>(Sample ? s->n - 1 : s->n);
    sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

} // namespace

void registerAggregates(sqlite3 *handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_window_function(handle, "sum", 1, flags, nullptr, &sumStep, &sumFinal, &sumValue,
                                   &sumInverse, nullptr);
    sqlite3_create_window_function(handle, "avg", 1, flags, nullptr, &sumStep, &avgFinal, &avgValue,
                                   &sumInverse, nullptr);
    sqlite3_create_function_v2(handle, "jet_first", 1, flags, nullptr, nullptr, &pickStep<false>, &pickFinal, nullptr);
    sqlite3_create_function_v2(handle, "jet_last", 1, flags, nullptr, nullptr, &pickStep<true>, &pickFinal, nullptr);
    sqlite3_create_function_v2(handle, "jet_stdev", 1, flags, nullptr, nullptr, &spreadStep, &spreadFinal<true, true>, nullptr);
    sqlite3_create_function_v2(handle, "jet_stdevp", 1, flags, nullptr, nullptr, &spreadStep, &spreadFinal<false, true>, nullptr);
    sqlite3_create_function_v2(handle, "jet_var", 1, flags, nullptr, nullptr, &spreadStep, &spreadFinal<true, false>, nullptr);
    sqlite3_create_function_v2(handle, "jet_varp", 1, flags, nullptr, nullptr, &spreadStep, &spreadFinal<false, false>, nullptr);
}

} // namespace db::sqliteext
