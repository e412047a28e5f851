/*
 * Keeps, beside each built statement, a record of the ledger and direct postings it was built
 * from, and compares that record with the present state to tell whether the statement is out of
 * date. A state has a ledger part (row count, cost and revenue sums, a digest of the rows) and a
 * direct part (count and sum of `obol`). The ledger part is taken from one pass over the ledger
 * query and kept in memory while the source files and connections stay the same; the direct part
 * is read anew each time. Months and period tables have separate record tables but share the
 * writing and comparing code.
 */
#include "obol/monthrecord.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace obol {

// Keyed by month and holding also the days the month was built for; the period records below are
// keyed by table name.
const QString kMonthRecords = QStringLiteral("OBOL_MESECI");
const QString kPeriodRecords = QStringLiteral("OBOLOBDOBJA");

namespace {

QString recordDayText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }
// The whole part of a serial is the day, so 45000.0 and 45000.75 count as the same day.
bool sameRecordDay(vb::Date a, vb::Date b) { return std::floor(a.serial) == std::floor(b.serial); }

// The query text is taken by value because the server translation rewrites it in place. Closing
// the recordset is left to the caller.
std::shared_ptr<db::Recordset> readRecordSnapshot(QString sql, const std::shared_ptr<db::Connection> &cn, bool sqlServer)
{
    if (sqlServer)
        core::TranslateSqlForServer(sql);
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return rs;
}

// An amount as an SQL literal, exact to the ten-thousandth.
QString amountLiteral(vb::Currency c)
{
    // The raw value counts ten-thousandths: 125000 gives "12.5000". For -2500 the whole part is 0
    // and would lose the sign, so the minus is put in front by hand, giving "-0.2500".
    const qint64 raw = c.raw;
    const qint64 whole = raw / 10000, frac = std::llabs(raw % 10000);
    return (raw < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') +
           QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
}

// One month's record as read back: the days it was built for and the state of the postings at that
// time.
struct Record {
    vb::Date from, to;
    LedgerState state;
};

// The table gets no unique key here; one row per month rests on replaceRecord deleting before it
// inserts. The sums are currency columns, so they come back exact and can be compared for
// equality.
void createRecords()
{
    db::TableDefinition t;
    t.Name = kMonthRecords;
    t.Columns = {{QStringLiteral("MESEC"), db::adVarWChar, 6},    {QStringLiteral("DATUMOD"), db::adDate, 8},
                 {QStringLiteral("DATUMDO"), db::adDate, 8},      {QStringLiteral("KNJIZB"), db::adInteger, 4},
                 {QStringLiteral("DEBET"), db::adCurrency, 8},    {QStringLiteral("KREDIT"), db::adCurrency, 8},
                 {QStringLiteral("SPREMEMBA"), db::adVarWChar, 30}, {QStringLiteral("OBOLKNJIZB"), db::adInteger, 4},
                 {QStringLiteral("OBOLZNESEK"), db::adCurrency, 8}};
    db::Catalog(core::connections().cnZev).Append(t);
}

// Reads the records of a range of months in one query. The keys are "yyyymm" text, whose text
// order is also their order in time, so plain comparisons bound the range. A missing table gives
// an empty map, the same as no records.
std::map<QString, Record> records(const QString &first, const QString &last)
{
    std::map<QString, Record> out;
    if (!core::MainTableExists(kMonthRecords))
        return out;
    const auto &c = core::connections();
    auto rs = readRecordSnapshot(QStringLiteral("SELECT * FROM ") + kMonthRecords + QStringLiteral(" WHERE MESEC>='") + quoted(first) +
                           QStringLiteral("' AND MESEC<='") + quoted(last) + QLatin1Char('\''),
                       c.cnZev, c.sqlZev);
    for (; !rs->EOF(); rs->MoveNext()) {
        const vb::Variant od = rs->Fields(QStringLiteral("DATUMOD")).Value(), dd = rs->Fields(QStringLiteral("DATUMDO")).Value();
        // A record lacking either day cannot be compared with the days needed, so the month is
        // treated as having no record.
        if (od.isNull() || dd.isNull())
            continue;
        Record r;
        r.from = vb::CDate(od);
        r.to = vb::CDate(dd);
        r.state.count = static_cast<qint64>(vb::CDbl(rs->Fields(QStringLiteral("KNJIZB")).Value().isNull()
                                                         ? vb::Variant(0.0)
                                                         : rs->Fields(QStringLiteral("KNJIZB")).Value()));
        r.state.debit = core::NzCurrency(rs->Fields(QStringLiteral("DEBET")).Value());
        r.state.credit = core::NzCurrency(rs->Fields(QStringLiteral("KREDIT")).Value());
        r.state.lastChange = core::NzString(rs->Fields(QStringLiteral("SPREMEMBA")).Value());
        const vb::Variant dn = rs->Fields(QStringLiteral("OBOLKNJIZB")).Value();
        r.state.directCount = dn.isNull() ? 0 : static_cast<qint64>(vb::CDbl(dn));
        r.state.directSum = core::NzCurrency(rs->Fields(QStringLiteral("OBOLZNESEK")).Value());
        out[core::NzString(rs->Fields(QStringLiteral("MESEC")).Value())] = r;
    }
    rs->Close();
    return out;
}

// Reads OBOL_KUMULATIVNI without testing that it exists; monthsOutOfDate makes that test before
// calling.
QStringList monthsWithRows(const QString &first, const QString &last)
{
    QStringList out;
    const auto &c = core::connections();
    auto rs = readRecordSnapshot(QStringLiteral("SELECT DISTINCT MESEC FROM ") + kKumulativni + QStringLiteral(" WHERE MESEC>='") +
                           quoted(first) + QStringLiteral("' AND MESEC<='") + quoted(last) + QLatin1Char('\''),
                       c.cnZev, c.sqlZev);
    for (; !rs->EOF(); rs->MoveNext())
        out << core::NzString(rs->Fields(QStringLiteral("MESEC")).Value());
    rs->Close();
    return out;
}

// Replaces the record of `key` in `table` (its key column `keyColumn`) with the ledger state `s`;
// `moreColumns` and `moreValues` ("A, B, " and "a, b, ") stand between the key and the state.
void replaceRecord(const QString &table, const QString &keyColumn, const QString &key, const QString &moreColumns,
                   const QString &moreValues, const LedgerState &s)
{
    const auto &c = core::connections();
    QString del = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral("='") +
                  quoted(key) + QLatin1Char('\'');
    // The order of the columns must match the order of the values built below, with moreColumns
    // and moreValues filling the same place in both.
    QString ins = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + keyColumn + QStringLiteral(", ") +
                  moreColumns + QStringLiteral("KNJIZB, DEBET, KREDIT, SPREMEMBA, OBOLKNJIZB, OBOLZNESEK) VALUES ('") +
                  quoted(key) + QStringLiteral("', ") + moreValues + QString::number(s.count) + QStringLiteral(", ") +
                  amountLiteral(s.debit) + QStringLiteral(", ") + amountLiteral(s.credit) + QStringLiteral(", '") +
                  quoted(s.lastChange) + QStringLiteral("', ") + QString::number(s.directCount) + QStringLiteral(", ") +
                  amountLiteral(s.directSum) + QStringLiteral(")");
    if (c.sqlZev) {
        core::TranslateSqlForServer(del);
        core::TranslateSqlForServer(ins);
    }
    // The delete has to run first, otherwise it would remove the new row too. For a key without a
    // record it simply deletes nothing.
    c.cnZev->Execute(del);
    c.cnZev->Execute(ins);
}

} // namespace

// Cuts the period to the days on or after the setting tgkOd and gives its first ledger day in
// `first`. For 1 January to 31 March a cut-off of 1 February gives 1 February and true; a cut-off
// of 1 April gives false, and `first` then stays at `from`. A blank or unreadable setting cuts
// nothing.
bool ledgerDays(vb::Date from, vb::Date to, vb::Date &first)
{
    first = from;
    const QString &cutOff = core::settings().tgkOd;
    if (core::isBlank(cutOff) || !vb::IsDate(vb::Variant(cutOff)))
        return true;
    const vb::Date t = vb::CDate(vb::Variant(cutOff));
    // A cut-off equal to the last day still leaves that one day to read.
    if (t.serial > to.serial)
        return false;
    if (first.serial < t.serial)
        first = t;
    return true;
}

namespace {

// The files a ledger pass reads, marked: the ledger with the kinds, the accounts' code list.
std::vector<std::optional<db::FileMark>> ledgerPassMarks()
{
    // When either file cannot be marked the result is empty, which the callers take as "do not use
    // or fill the memory": without a mark a change would go unseen.
    const auto &c = core::connections();
    std::vector<std::optional<db::FileMark>> marks{db::fileMark(c.cnGKShape, QStringLiteral("PROMET")),
                                                   db::fileMark(c.cnTol, QStringLiteral("KONTI"))};
    for (const auto &m : marks)
        if (!m)
            return {};
    return marks;
}

// The ledger's part of the state of some days as last taken, kept while the files stand and the
// connections it was read on are the firm's (a mark holds for one connection only).
struct KnownLedgerPart {
    // Built by ledgerPassKey from everything the ledger query depends on.
    QString key;
    std::vector<std::optional<db::FileMark>> marks;
    // Weak pointers, so that a remembered state does not keep a replaced connection open.
    std::weak_ptr<db::Connection> ledger, accounts;
    LedgerState part;
};

// The null tests matter: an expired weak pointer locks to null and would otherwise equal a
// connection that is not there.
bool onTheFirmsConnections(const KnownLedgerPart &k)
{
    const auto &c = core::connections();
    return c.cnGKShape && c.cnTol && k.ledger.lock() == c.cnGKShape && k.accounts.lock() == c.cnTol;
}

// Guards the list of knownLedgerParts; both the lookup and the insertion hold it while they touch
// the list.
QMutex &knownLedgerPartsMutex()
{
    static QMutex m;
    return m;
}

std::vector<KnownLedgerPart> &knownLedgerParts()
{
    static std::vector<KnownLedgerPart> parts;
    return parts;
}

// The marks are taken now and compared with those stored, so an entry read before a file changed
// is passed over and the ledger is read again.
std::optional<LedgerState> knownLedgerPart(const QString &key)
{
    const auto marks = ledgerPassMarks();
    if (marks.empty())
        return std::nullopt;
    QMutexLocker lock(&knownLedgerPartsMutex());
    for (const KnownLedgerPart &k : knownLedgerParts())
        if (k.key == key && k.marks == marks && onTheFirmsConnections(k))
            return k.part;
    return std::nullopt;
}

// Stores the ledger part of a finished pass for knownLedgerPart to find. The pass's marks date
// from before its query was opened, so comparing them with fresh ones covers the whole reading.
void rememberLedgerPart(const LedgerPass &pass, const LedgerState &part)
{
    // Only when the files stood still while the pass was read.
    if (pass.marks.empty() || ledgerPassMarks() != pass.marks)
        return;
    QMutexLocker lock(&knownLedgerPartsMutex());
    auto &k = knownLedgerParts();
    // An older entry of the same key goes first, which keeps one entry per key and puts the
    // renewed one at the end.
    k.erase(std::remove_if(k.begin(), k.end(), [&](const KnownLedgerPart &e) { return e.key == pass.key; }), k.end());
    // At 64 entries the front one, stored longest ago, makes room for the new one.
    if (k.size() >= 64)
        k.erase(k.begin());
    const auto &c = core::connections();
    k.push_back({pass.key, pass.marks, c.cnGKShape, c.cnTol, part});
}

// The days, the query form and the three settings that shape the query all enter the key, so
// changing a setting leads to a new reading. The separator keeps neighbouring parts apart: "ab"
// and "c" cannot read the same as "a" and "bc".
QString ledgerPassKey(vb::Date from, vb::Date to, bool caseForm)
{
    const core::Settings &s = core::settings();
    return QStringList{shortDate(from), shortDate(to), caseForm ? QStringLiteral("case") : QString(), s.obolVspTable,
                       s.obolIzbrani, s.obolGkSaldo}
        .join(QLatin1Char('\x1f'));
}

} // namespace

LedgerPass openLedgerPass(vb::Date from, vb::Date to, bool caseForm)
{
    const core::Settings &s = core::settings();
    const auto &c = core::connections();
    LedgerPass pass;
    pass.key = ledgerPassKey(from, to, caseForm);
    // Must come before the query is opened: a change made during the reading then shows as a
    // difference in the marks, and the result is not remembered.
    pass.marks = ledgerPassMarks();
    pass.rows = readRecordSnapshot(
        ledgerQuery(s.obolVspTable, s.obolIzbrani, s.obolGkSaldo == QLatin1String("DA"), caseForm, from, to), c.cnGKShape,
        c.sqlGK);
    return pass;
}

// Fills the ledger part of `s` from the rows of a pass and remembers it. `s` must be fresh: the
// count is added to while the sums and the digest are overwritten, and the whole of `s` is
// remembered, so direct postings may be added only afterwards.
void addLedgerRows(LedgerState &s, const LedgerPass &pass)
{
    db::Recordset &rows = *pass.rows;
    const int fSpo = rows.fieldIndex(QStringLiteral("SPO"));
    const int fKind = rows.fieldIndex(QStringLiteral("SKONTO"));
    const int fCentre = rows.fieldIndex(QStringLiteral("nalog"));
    const int fAmount = rows.fieldIndex(QStringLiteral("ZNESEK"));
    const auto text = [&](int f) {
        const vb::Variant v = rows.fieldValue(f);
        // A null gets a mark of its own, so that a field changing between null and empty text
        // changes the digest.
        return v.isNull() ? QStringLiteral("\x01") : vb::CStr(v);
    };
    // As the build writes them: a row of no amount is no row of the statement. The sums are added
    // wide: a kind's sums fit an amount, all of them together need not (the digest tells them then).
    QStringList lines;
    __int128 costs = 0, revenues = 0;
    for (; !rows.EOF(); rows.MoveNext()) {
        const vb::Variant z = rows.fieldValue(fAmount);
        if (z.isNull() || z.isEmpty() || vb::CDbl(z) == 0)
            continue;
        const vb::Currency amount = core::NzCurrency(z);
        // The kind "P" adds to the revenues; every other value, null included, adds to the costs.
        const QString spo = text(fSpo);
        ++s.count;
        (spo == QLatin1String("P") ? revenues : costs) += amount.raw;
        lines << spo + QLatin1Char('\x1f') + text(fKind) + QLatin1Char('\x1f') + text(fCentre) + QLatin1Char('\x1f') +
                     QString::number(amount.raw);
    }
    // Puts the rows back on the first one, so the caller can go through the same pass again.
    if (rows.RecordCount() > 0)
        rows.MoveFirst();
    // A total beyond 64 bits is not cut down to a wrong number; the amount is left at its initial
    // value.
    const auto amountOf = [](__int128 raw) {
        vb::Currency c;
        if (raw >= std::numeric_limits<qint64>::min() && raw <= std::numeric_limits<qint64>::max())
            c.raw = static_cast<qint64>(raw);
        return c;
    };
    s.debit = amountOf(costs);
    s.credit = amountOf(revenues);
    // The query's row order may differ between readings of the same data; sorting makes the digest
    // depend on the rows alone.
    lines.sort();
    // Twenty-four hexadecimal digits fit the 30 characters of SPREMEMBA and are the form
    // recordedByEarlierVersion recognises; another length would make new records read as old ones.
    s.lastChange = QString::fromLatin1(
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    rememberLedgerPart(pass, s);
}

// Sets the direct count and sum and leaves the ledger part of `s` alone. Days without rows give a
// count of 0 and a null sum, which NzCurrency turns into an amount.
void addDirectPostings(LedgerState &s, vb::Date from, vb::Date to)
{
    const auto &c = core::connections();
    // The direct postings the build takes: every row of `obol` dated in the days.
    auto direct = readRecordSnapshot(QStringLiteral("SELECT count(*) AS n, sum(znesek) AS z FROM obol WHERE datum>=datevalue('") +
                                         shortDate(from) + QStringLiteral("') and datum<=datevalue('") + shortDate(to) +
                                         QStringLiteral("')"),
                                     c.cnZev, c.sqlZev);
    if (!direct->EOF()) {
        const vb::Variant n = direct->Fields(QStringLiteral("n")).Value();
        s.directCount = n.isNull() ? 0 : static_cast<qint64>(vb::CDbl(n));
        s.directSum = core::NzCurrency(direct->Fields(QStringLiteral("z")).Value());
    }
    direct->Close();
}

namespace {

// How an earlier version recorded the ledger's part: the count, debit and credit sums and last
// booking of every posting of the days (the sums left out where they cannot be added). A record
// of its own holds a digest of 24 hexadecimal digits in place of the last booking.
bool recordedByEarlierVersion(const LedgerState &recorded)
{
    // The older text has dashes, colons and a blank, as readEarlierLedgerPart formats it, and so
    // cannot match.
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{24}$"));
    return !digest.match(recorded.lastChange).hasMatch();
}

// Counts every posting of the days in PROMET, with neither the cut-off of ledgerDays nor the
// filters of the ledger query, because the older records were taken that way.
void readEarlierLedgerPart(LedgerState &s, vb::Date from, vb::Date to, bool withSums)
{
    const auto &c = core::connections();
    auto rs = readRecordSnapshot(QStringLiteral("SELECT count(*) AS n, ") +
                                     (withSums ? QStringLiteral("sum(sitdebet) AS d, sum(sitkredit) AS k, ") : QString()) +
                                     QStringLiteral("max(datumknj) AS z FROM PROMET WHERE dur>=datevalue('") +
                                     shortDate(from) + QStringLiteral("') and dur<=datevalue('") + shortDate(to) +
                                     QStringLiteral("')"),
                                 c.cnGKShape, c.sqlGK);
    if (!rs->EOF()) {
        const vb::Variant n = rs->Fields(QStringLiteral("n")).Value();
        s.count = n.isNull() ? 0 : static_cast<qint64>(vb::CDbl(n));
        if (withSums) {
            s.debit = core::NzCurrency(rs->Fields(QStringLiteral("d")).Value());
            s.credit = core::NzCurrency(rs->Fields(QStringLiteral("k")).Value());
        }
        const vb::Variant z = rs->Fields(QStringLiteral("z")).Value();
        // Compared as text with the stored value, so the format must stay exactly as the older
        // records have it.
        s.lastChange = z.isNull() ? QString() : vb::Format(z, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    }
    rs->Close();
}

// The state of the days in the form `recorded` was written in: a month an earlier version built
// stays current while none of its days' postings changed, as that version judged it.
LedgerState stateLike(const LedgerState &recorded, vb::Date from, vb::Date to)
{
    // Like is compared with like: a digest can be checked only against a new digest, and an older
    // record only against the older sums.
    if (!recordedByEarlierVersion(recorded))
        return ledgerStateOf(from, to);
    LedgerState s;
    try {
        readEarlierLedgerPart(s, from, to, true);
    } catch (const db::SumNotHeld &) {
        // The failed attempt may have left some fields filled, so the state starts afresh before
        // the reading without sums.
        s = LedgerState{};
        readEarlierLedgerPart(s, from, to, false);
    }
    addDirectPostings(s, from, to);
    return s;
}

} // namespace

// The present state of the days, in the form new records are written in. The ledger part comes
// from memory when the files are unchanged, otherwise from a new pass; the direct postings are
// then added on top.
LedgerState ledgerStateOf(vb::Date from, vb::Date to)
{
    LedgerState s;
    vb::Date first;
    // When all the days lie before the cut-off the ledger is not read and its part stays at the
    // initial values.
    if (ledgerDays(from, to, first)) {
        try {
            const bool caseForm = core::connections().sqlGK;
            // The key is made with the cut first day, as openLedgerPass makes it; with `from`
            // instead, an entry stored for a cut period would not be found.
            if (const auto known = knownLedgerPart(ledgerPassKey(first, to, caseForm))) {
                s = *known;
            } else {
                const LedgerPass pass = openLedgerPass(first, to, caseForm);
                addLedgerRows(s, pass);
                pass.rows->Close();
            }
        } catch (const db::SumNotHeld &) {
            // Sums of the days no amount can hold: no statement was built from them.
            s = LedgerState{};
            // Rows are counted from 0 upwards, so -1 cannot equal the count of a state that was
            // read from rows.
            s.count = -1;
        }
    }
    // Takes the full period from `from`: the cut-off limits the ledger only. It also has to follow
    // the ledger part, since a remembered state assigned to `s` replaces all its fields.
    addDirectPostings(s, from, to);
    return s;
}

// Writes the month's record in place of an earlier one, creating the record table at first use.
// The days are stored too, because a month may be built for only some of its days.
void recordMonth(const QString &month, vb::Date from, vb::Date to, const LedgerState &s)
{
    if (!core::MainTableExists(kMonthRecords))
        createRecords();
    replaceRecord(kMonthRecords, QStringLiteral("MESEC"), month,
                  QStringLiteral("DATUMOD, DATUMDO, "),
                  QStringLiteral("datevalue('") + shortDate(from) + QStringLiteral("'), datevalue('") + shortDate(to) +
                      QStringLiteral("'), "),
                  s);
}

// Joins the days and the whole state with "|", so two texts differ when any recorded value does. A
// month without a record gives an empty text.
QString monthRecordText(const QString &month)
{
    const auto r = records(month, month);
    const auto it = r.find(month);
    if (it == r.end())
        return {};
    return recordDayText(it->second.from) + QLatin1Char('-') + recordDayText(it->second.to) + QLatin1Char('|') +
           QString::number(it->second.state.count) + QLatin1Char('|') + amountLiteral(it->second.state.debit) +
           QLatin1Char('|') + amountLiteral(it->second.state.credit) + QLatin1Char('|') + it->second.state.lastChange +
           QLatin1Char('|') + QString::number(it->second.state.directCount) + QLatin1Char('|') +
           amountLiteral(it->second.state.directSum);
}

// Brings only the direct part of an existing record up to date. A month without a record, or one
// built for other days, is left as it is, since the new sums would not belong to its rows.
void refreshMonthRecord(const QString &month, vb::Date from, vb::Date to)
{
    const auto r = records(month, month);
    const auto it = r.find(month);
    if (it == r.end() || !sameRecordDay(it->second.from, from) || !sameRecordDay(it->second.to, to))
        return;
    // The ledger's part stays as the build took it: a posting booked since still shows.
    LedgerState s = it->second.state;
    // Read into a state of its own, from which just the two direct fields are copied.
    LedgerState direct;
    addDirectPostings(direct, from, to);
    s.directCount = direct.directCount;
    s.directSum = direct.directSum;
    recordMonth(month, from, to, s);
}

// Lists the months of the period whose statement cannot be taken as it stands, each with one
// reason; months in order are left out. The tests run from cheap to dear: record present, same
// days, and only then the state of the postings, which may need a ledger pass.
std::vector<MonthOutOfDate> monthsOutOfDate(vb::Date from, vb::Date to, core::MonthDays days, bool withUnknown)
{
    std::vector<MonthOutOfDate> out;
    // Without the statement table the result is empty, so an empty result alone does not show that
    // the months are built.
    if (!core::MainTableExists(kKumulativni))
        return out;
    const core::PeriodMonths months = core::MonthsOfPeriod(from, to, days);
    if (months.months.isEmpty())
        return out;
    // The first and last keys bound both reads, so two queries serve all the months; this relies
    // on the months being in order.
    const QString first = months.months.first().key, last = months.months.last().key;
    const std::map<QString, Record> recorded = records(first, last);
    const QStringList withRows = monthsWithRows(first, last);
    for (const core::PeriodMonth &m : months.months) {
        MonthOutOfDate o;
        o.key = m.key;
        o.from = m.from;
        o.to = m.to;
        const auto it = recorded.find(m.key);
        if (it == recorded.end()) {
            // Without a record the rows themselves decide: none means not built, while rows of
            // unknown days are reported only when the caller asked for them.
            if (!withRows.contains(m.key)) {
                o.why = MonthOutOfDate::NotBuilt;
                out.push_back(o);
            } else if (withUnknown) {
                o.why = MonthOutOfDate::Unknown;
                out.push_back(o);
            }
            continue;
        }
        o.storedFrom = it->second.from;
        o.storedTo = it->second.to;
        // A month built for days 1-15 but needed for 1-31 ends here as OtherDays, and its ledger
        // is not read.
        if (!sameRecordDay(it->second.from, m.from) || !sameRecordDay(it->second.to, m.to)) {
            o.why = MonthOutOfDate::OtherDays;
            // The stored state is passed in to choose the form of the new reading, and then
            // compared with the result.
            out.push_back(o);
        } else if (!(stateLike(it->second.state, m.from, m.to) == it->second.state)) {
            o.why = MonthOutOfDate::LedgerChanged;
            out.push_back(o);
        }
    }
    return out;
}

QStringList keysOf(const std::vector<MonthOutOfDate> &months)
{
    QStringList out;
    for (const MonthOutOfDate &m : months)
        out << m.key;
    return out;
}

// One entry per month, each naming the days needed and the reason, joined by commas for use inside
// a message.
QString outOfDateText(const std::vector<MonthOutOfDate> &months)
{
    QStringList lines;
    for (const MonthOutOfDate &m : months) {
        // Turns the key around for reading: "202403" becomes "03.2024".
        const QString month = m.key.right(2) + QLatin1Char('.') + m.key.left(4);
        const QString needed = recordDayText(m.from) + QStringLiteral(" - ") + recordDayText(m.to);
        switch (m.why) {
        case MonthOutOfDate::NotBuilt:
            lines << month + QStringLiteral(" (ni kreiran; potrebni dnevi ") + needed + QLatin1Char(')');
            break;
        case MonthOutOfDate::Unknown:
            lines << month + QStringLiteral(" (ni znano, za katere dneve je kreiran; potrebni dnevi ") + needed +
                         QLatin1Char(')');
            break;
        // The stored days are filled in only for months that have a record, so they are shown
        // under this reason and not under the two above.
        case MonthOutOfDate::OtherDays:
            lines << month + QStringLiteral(" (kreirani dnevi ") + recordDayText(m.storedFrom) + QStringLiteral(" - ") +
                         recordDayText(m.storedTo) + QStringLiteral(", potrebni ") + needed + QLatin1Char(')');
            break;
        case MonthOutOfDate::LedgerChanged:
            lines << month + QStringLiteral(" (dnevi ") + needed +
                         QStringLiteral(": glavna knjiga se je od kreiranja spremenila)");
            break;
        }
    }
    return lines.join(QStringLiteral(", "));
}

namespace {

// Has no day columns, unlike the month records: periodTableState gets the days from its caller. A
// name of the form Obol_<ddmmyyyy>_<ddmmyyyy> takes 22 of the 30 characters.
void createPeriodRecords()
{
    db::TableDefinition t;
    t.Name = kPeriodRecords;
    t.Columns = {{QStringLiteral("TABELA"), db::adVarWChar, 30},   {QStringLiteral("KNJIZB"), db::adInteger, 4},
                 {QStringLiteral("DEBET"), db::adCurrency, 8},     {QStringLiteral("KREDIT"), db::adCurrency, 8},
                 {QStringLiteral("SPREMEMBA"), db::adVarWChar, 30}, {QStringLiteral("OBOLKNJIZB"), db::adInteger, 4},
                 {QStringLiteral("OBOLZNESEK"), db::adCurrency, 8}};
    db::Catalog(core::connections().cnZev).Append(t);
}

} // namespace

// The two empty texts stand for the extra columns, of which a period record has none.
void recordPeriodTable(const QString &table, const LedgerState &s)
{
    if (!core::MainTableExists(kPeriodRecords))
        createPeriodRecords();
    replaceRecord(kPeriodRecords, QStringLiteral("TABELA"), table, QString(), QString(), s);
}

// Compares a period table's record with the present state of its days. With no record table, or no
// row for this table, nothing can be judged and the answer is Unknown, not LedgerChanged.
PeriodTableState periodTableState(const QString &table, vb::Date from, vb::Date to)
{
    if (!core::MainTableExists(kPeriodRecords))
        return PeriodTableState::Unknown;
    const auto &c = core::connections();
    auto rs = readRecordSnapshot(QStringLiteral("SELECT * FROM ") + kPeriodRecords + QStringLiteral(" WHERE TABELA='") +
                                     quoted(table) + QLatin1Char('\''),
                                 c.cnZev, c.sqlZev);
    if (rs->EOF()) {
        rs->Close();
        return PeriodTableState::Unknown;
    }
    // A null count reads as 0.
    const auto number = [&](const char *name) {
        const vb::Variant v = rs->Fields(QString::fromLatin1(name)).Value();
        return v.isNull() ? qint64(0) : static_cast<qint64>(vb::CDbl(v));
    };
    LedgerState stored;
    stored.count = number("KNJIZB");
    stored.debit = core::NzCurrency(rs->Fields(QStringLiteral("DEBET")).Value());
    stored.credit = core::NzCurrency(rs->Fields(QStringLiteral("KREDIT")).Value());
    stored.lastChange = core::NzString(rs->Fields(QStringLiteral("SPREMEMBA")).Value());
    stored.directCount = number("OBOLKNJIZB");
    stored.directSum = core::NzCurrency(rs->Fields(QStringLiteral("OBOLZNESEK")).Value());
    // All the values are already in `stored`, so the recordset can be closed before the ledger is
    // read.
    rs->Close();
    // `stored` serves twice: its digest or older text picks the form of the new reading, and its
    // values are what that reading must equal.
    return stored == stateLike(stored, from, to) ? PeriodTableState::Current : PeriodTableState::LedgerChanged;
}

// Names both possible causes, ledger and direct postings, because the comparison gives one answer
// for the two together.
QString periodTableOutOfDateText(vb::Date from, vb::Date to)
{
    return QStringLiteral("Obol za obdobje %1 - %2 je bil kreiran, preden so se spremenile knjižbe glavne knjige ali "
                          "direktne knjižbe tega obdobja, zato ne kaže več pravih zneskov.")
        .arg(recordDayText(from), recordDayText(to));
}

} // namespace obol

