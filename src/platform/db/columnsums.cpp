#include "platform/db/columnsums.h"

#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/filemark.h"
#include "platform/db/recordset.h"

#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace db {

namespace {

// The largest amount of money: 922 337 203 685 477,5807.
constexpr long double kCurrencyLimit = 922337203685477.5807L;

// The amount of a stored value; a text no number and a Null count nothing.
bool amountOf(const vb::Variant &v, double &out)
{
    if (v.isNull() || v.isEmpty())
        return false;
    try {
        out = v.toDouble();
    } catch (const vb::Error &) {
        return false;
    }
    return out != 0 && !std::isnan(out);
}

// A column as SQL: its name in brackets, or an expression of the table's columns as written
// (in parentheses).
QString amountSql(const QString &column)
{
    return column.startsWith(QLatin1Char('(')) ? column : QStringLiteral("[%1]").arg(column);
}

bool held(long double sum, int adoType)
{
    return std::isfinite(static_cast<double>(sum)) && std::fabs(sum) <= sumLimit(adoType);
}

// Held with room to spare for the rounding of sums the database made in doubles.
bool clearlyHeld(long double sum, int adoType)
{
    return std::isfinite(static_cast<double>(sum)) && std::fabs(sum) <= sumLimit(adoType) * (1 - 1e-9L);
}

// The sums last asked of a table, kept while its file is unchanged: a check before every
// evaluation of the indicators does not read a million postings again. Known by the file (its
// mark), never by the connection object, which may since have been opened on another file.
struct KnownSums {
    QString table;
    QStringList columns;
    FileMark state;
    std::vector<std::optional<ColumnSums>> sums;
};

QMutex &knownMutex()
{
    static QMutex m;
    return m;
}

std::vector<KnownSums> &known()
{
    static std::vector<KnownSums> k;
    return k;
}

std::vector<std::optional<ColumnSums>> askSums(const std::shared_ptr<Connection> &cn, const QString &table,
                                               const QStringList &columns);

// The two sums of each of `columns` as the database adds them, all in one pass and without
// reading the rows (a ledger of a million postings is checked by one pass of the database): no
// value for a column whose sums the database cannot tell (past the largest double), none for
// any when it does not take the query. Asked again only when the file has changed.
std::vector<std::optional<ColumnSums>> databaseSums(const std::shared_ptr<Connection> &cn, const QString &table,
                                                    const QStringList &columns)
{
    const std::optional<FileMark> state = fileMark(cn, table);
    auto same = [&](const KnownSums &k) {
        return k.table.compare(table, Qt::CaseInsensitive) == 0 &&
               k.columns.join(QLatin1Char('\n')).compare(columns.join(QLatin1Char('\n')), Qt::CaseInsensitive) == 0;
    };
    if (state) {
        QMutexLocker lock(&knownMutex());
        for (const KnownSums &k : known())
            if (k.state == *state && same(k))
                return k.sums;
    }
    std::vector<std::optional<ColumnSums>> out = askSums(cn, table, columns);
    // Kept only when the file stood still while it was read.
    if (state && fileMark(cn, table) == state) {
        QMutexLocker lock(&knownMutex());
        auto &k = known();
        k.erase(std::remove_if(k.begin(), k.end(),
                               [&](const KnownSums &e) { return e.state.file == state->file && same(e); }),
                k.end());
        if (k.size() >= 16)
            k.erase(k.begin());
        k.push_back({table, columns, *state, out});
    }
    return out;
}

std::vector<std::optional<ColumnSums>> askSums(const std::shared_ptr<Connection> &cn, const QString &table,
                                               const QStringList &columns)
{
    std::vector<std::optional<ColumnSums>> out(size_t(columns.size()));
    try {
        QStringList sums;
        for (const QString &c : columns)
            sums << QStringLiteral("SUM(IIF(%1>0,%1,0)), SUM(IIF(%1<0,%1,0))").arg(amountSql(c));
        Recordset rs;
        rs.setCursorLocation(adUseClient);
        rs.Open(QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QStringLiteral(", ")), table), cn, adOpenStatic,
                adLockReadOnly, adCmdText);
        for (size_t k = 0; k < out.size(); ++k) {
            ColumnSums s;
            double v = 0;
            if (rs.RecordCount() >= 1) {
                if (amountOf(rs.fieldValueAt(1, int(2 * k)), v))
                    s.positive = v;
                if (amountOf(rs.fieldValueAt(1, int(2 * k + 1)), v))
                    s.negative = v;
            }
            if (std::isfinite(static_cast<double>(s.positive)) && std::isfinite(static_cast<double>(s.negative)))
                out[k] = s;
        }
    } catch (const vb::Error &) {
        std::fill(out.begin(), out.end(), std::nullopt);
    }
    return out;
}

std::optional<ColumnSums> databaseSums(const std::shared_ptr<Connection> &cn, const QString &table,
                                       const QString &column)
{
    return databaseSums(cn, table, QStringList{column}).front();
}

} // namespace

bool guardsSums(int adoType)
{
    return adoType == adCurrency || adoType == adDouble || adoType == adSingle;
}

long double sumLimit(int adoType)
{
    if (adoType == adCurrency)
        return kCurrencyLimit;
    if (adoType == adSingle)
        return std::numeric_limits<float>::max();
    return std::numeric_limits<double>::max();
}

bool sumsHeld(const ColumnSums &s, int adoType)
{
    return held(s.positive, adoType) && held(s.negative, adoType);
}

bool sumsHeldAfter(ColumnSums s, double before, double after, int adoType)
{
    if (std::isnan(after))
        return false;
    const ColumnSums was = s;
    auto add = [&s](double v, long double sign) { (v > 0 ? s.positive : s.negative) += sign * v; };
    if (std::isfinite(before))
        add(before, -1);
    add(after, 1);
    // A side the change leaves as large as it was, or smaller, never refuses it.
    const bool positiveOk = s.positive <= was.positive || held(s.positive, adoType);
    const bool negativeOk = s.negative >= was.negative || held(s.negative, adoType);
    return positiveOk && negativeOk;
}

ColumnSums readColumnSums(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column)
{
    if (const auto s = databaseSums(cn, table, column))
        return *s;
    Recordset rs;
    rs.setCursorLocation(adUseClient);
    rs.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> 0").arg(amountSql(column), table), cn, adOpenStatic,
            adLockReadOnly, adCmdText);
    ColumnSums s;
    for (long i = 1, n = rs.RecordCount(); i <= n; ++i) {
        double v = 0;
        if (!amountOf(rs.fieldValueAt(i, 0), v))
            continue;
        (v > 0 ? s.positive : s.negative) += v;
    }
    return s;
}

SumNotHeld::SumNotHeld(const QString &column, const QStringList &rows)
    : vb::Error(vb::err::Overflow, QStringLiteral("ZEV"),
                QStringLiteral("Vsota stolpca \"%1\" je prevelika, program je ne more izračunati (vrstice %2).")
                    .arg(column, rows.join(QStringLiteral(", "))))
{
}

AmountNotHeld::AmountNotHeld(const QString &column, const QString &row)
    : vb::Error(vb::err::Overflow, QStringLiteral("ZEV"),
                QStringLiteral("Število za polje \"%1\" je preveliko, program ga ne more shraniti (vrstica %2).")
                    .arg(column, row))
{
}

namespace {

// Throws SumNotHeld when the amounts of the field `amount` in the rows of `rs` cannot all be summed
// as `adoType` (`together`: the positive ones and the magnitudes of the negative ones added), the
// rows named by the fields `keys` joined by "/", largest amounts first, as many as pass the limit
// together.
void refuseRowsNotHeld(const Recordset &rs, const std::vector<int> &keys, int amount, int adoType,
                       const QString &caption, bool together)
{
    std::vector<std::pair<double, long>> positive, negative;
    ColumnSums s;
    for (long i = 1, n = rs.RecordCount(); i <= n; ++i) {
        double v = 0;
        if (!amountOf(rs.fieldValueAt(i, amount), v))
            continue;
        (v > 0 ? s.positive : s.negative) += v;
        (v > 0 ? positive : negative).emplace_back(std::fabs(v), i);
    }
    if (together ? held(s.positive - s.negative, adoType) : sumsHeld(s, adoType))
        return;
    std::vector<std::pair<double, long>> side;
    if (together) {
        side = std::move(positive);
        side.insert(side.end(), negative.begin(), negative.end());
    } else {
        side = held(s.positive, adoType) ? std::move(negative) : std::move(positive);
    }
    std::stable_sort(side.begin(), side.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList rows;
    long double total = 0;
    for (const auto &[magnitude, i] : side) {
        QStringList key;
        for (const int k : keys) {
            const vb::Variant v = rs.fieldValueAt(i, k);
            key << (v.isNull() ? QString() : v.toString().trimmed());
        }
        rows << key.join(QLatin1Char('/'));
        total += magnitude;
        if (!held(total, adoType))
            break;
    }
    throw SumNotHeld(caption, rows);
}

// `known`: the column's sums as the database told them, when they were asked for already.
void requireHeld(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column,
                 const QStringList &keyColumns, int adoType, const QString &caption, bool together,
                 const std::optional<std::optional<ColumnSums>> &known = std::nullopt)
{
    if (const auto s = known ? *known : databaseSums(cn, table, column)) {
        const bool held = together ? clearlyHeld(s->positive - s->negative, adoType)
                                   : clearlyHeld(s->positive, adoType) && clearlyHeld(s->negative, adoType);
        if (held)
            return;
    }
    QStringList fields;
    for (const QString &k : keyColumns)
        fields << QStringLiteral("[%1]").arg(k);
    fields << amountSql(column);
    Recordset rs;
    rs.setCursorLocation(adUseClient);
    rs.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> 0").arg(fields.join(QLatin1Char(',')), table, amountSql(column)),
            cn, adOpenStatic, adLockReadOnly, adCmdText);
    std::vector<int> keys;
    for (int k = 0; k < int(keyColumns.size()); ++k)
        keys.push_back(k);
    refuseRowsNotHeld(rs, keys, int(keyColumns.size()), adoType, caption.isEmpty() ? column : caption, together);
}

} // namespace

void requireSumsHeld(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column,
                     const QStringList &keyColumns, int adoType, const QString &caption)
{
    requireHeld(cn, table, column, keyColumns, adoType, caption, false);
}

void requireSumsHeld(const std::shared_ptr<Connection> &cn, const QString &table,
                     const std::vector<std::pair<QString, QString>> &columns, const QStringList &keyColumns,
                     int adoType)
{
    QStringList names;
    for (const auto &c : columns)
        names << c.first;
    const auto sums = databaseSums(cn, table, names);
    for (size_t k = 0; k < columns.size(); ++k)
        requireHeld(cn, table, columns[k].first, keyColumns, adoType, columns[k].second, false, sums[k]);
}

void requireDifferencesHeld(const std::shared_ptr<Connection> &cn, const QString &table, const QString &column,
                            const QStringList &keyColumns, int adoType, const QString &caption)
{
    requireHeld(cn, table, column, keyColumns, adoType, caption, true);
}

void requireSumsHeldInRows(const Recordset &rs, const QString &column, const QStringList &keyColumns, int adoType,
                           const QString &caption)
{
    auto field = [&rs](const QString &name) {
        const int i = rs.fieldIndex(name);
        if (i < 0)
            throw vb::Error(3265, QStringLiteral("ADODB.Recordset"), QStringLiteral("Izjava nima stolpca %1.").arg(name));
        return i;
    };
    std::vector<int> keys;
    for (const QString &k : keyColumns)
        keys.push_back(field(k));
    refuseRowsNotHeld(rs, keys, field(column), adoType, caption.isEmpty() ? column : caption, false);
}

} // namespace db
