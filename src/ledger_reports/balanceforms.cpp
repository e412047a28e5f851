/*
 * Computes the rows of a balance form from postings, constants and one another, and builds the
 * recordset to be printed. pripravi_podatke reads the form's lines and walks its rows in repeated
 * passes, calling izracunaj_vrstico for each line, until rows that depend on other rows are
 * settled. Account figures come from one grouped query kept in accounts_, summed by prefix and
 * remembered in totals_. The results are written to izppost in one transaction or stay in rows_,
 * as the input asks; sestaviRS follows that choice through inMemory_, so it is called after
 * pripravi_podatke on the same object.
 */
#include "ledger_reports/balanceforms.h"

#include "ledger_reports/requestcommon.h"

#include "core/ledgersums.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <sqlite3.h>

#include <cmath>

namespace ledger_reports {

namespace {
constexpr long long kRaw = 10000; // currency raw units per unit

// Null, Empty and blank text count as zero; anything else is converted as currency, so 12.34 gives
// 123400.
long long rawOf(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return 0;
    if (v.isString() && v.toString().trimmed().isEmpty())
        return 0;
    return vb::CCur(v).raw;
}

// `sum` + `sign` × `v` (raw currency); a result past the range of money raises overflow (6),
// never wraps.
void addRaw(long long &sum, long long v, int sign)
{
    long long r = 0;
    if (sign > 0 ? __builtin_add_overflow(sum, v, &r) : __builtin_sub_overflow(sum, v, &r))
        vb::raise(vb::err::Overflow);
    // The sum is written after the check, so on overflow it keeps its earlier value.
    sum = r;
}

// Row and constant codes are matched without regard to case, so each insertion and search in
// lines, rows_ and constants_ has to go through this function. Spaces are kept and do make a
// difference.
QString key(const QString &s)
{
    return s.toUpper();
}

// The period and the cost centre of the last stored computation of each form: a table of this
// program in the ledger database, created at the first stored computation.
const QString kComputations = QStringLiteral("izppostobracun");

// The condition 1=0 fetches no rows, so the query merely tries whether the table can be read; any
// database error counts as its absence.
bool computationsTableExists(db::Connection &cn)
{
    try {
        cn.ExecuteRecordset(QStringLiteral("SELECT obrazec FROM ") + kComputations + QStringLiteral(" WHERE 1=0"));
        return true;
    } catch (const vb::Error &) {
        return false;
    }
}

void ensureComputationsTable(db::Connection &cn)
{
    if (computationsTableExists(cn))
        return;
    cn.Execute(QStringLiteral("CREATE TABLE ") + kComputations
               + QStringLiteral(" (obrazec VARCHAR(15), datumod DATETIME, datumdo DATETIME, strm VARCHAR(15), stropis VARCHAR(50))"));
}

QString dateLiteral(vb::Date d)
{
    return QStringLiteral("datevalue('") + shortDate(d) + QStringLiteral("')");
}

// SQLite's message is rethrown as a vb::Error, so callers handle it like an error from the
// recordset path. It must be called before another call on the same connection replaces the
// message.
[[noreturn]] void sqliteFailure(sqlite3 *db)
{
    throw vb::Error(-2147467259, QStringLiteral("Microsoft JET Database Engine"), QString::fromUtf8(sqlite3_errmsg(db)));
}
} // namespace

// Rounds an amount to whole thousands, with ties going to the even one: 2500 gives 2 and 3500
// gives 4, while 2500.01 gives 3.
long long thousandsOf(long long rawAmount)
{
    const long long unit = 1000 * kRaw;
    long long q = rawAmount / unit;
    long long r = rawAmount % unit;
    // C++ division truncates toward zero, so a negative remainder is moved into the range from 0
    // to unit. For -1500 the quotient -1 and remainder -500 become -2 and 500; that is a tie, -2
    // is even, and the result is -2.
    if (r < 0) {
        r += unit;
        --q;
    }
    // q * unit + r with 0 <= r < unit: round r / unit half to even.
    if (2 * r > unit || (2 * r == unit && (q % 2 != 0)))
        ++q;
    return q;
}

// Gives nothing when the table is missing, the form has no row in it, or the to-date is blank. A
// blank from-date is accepted and leaves `from` as it was initialised.
std::optional<StoredComputation> storedComputation(const std::shared_ptr<db::Connection> &cnGK, const QString &form)
{
    if (!computationsTableExists(*cnGK))
        return std::nullopt;
    const auto rs = cnGK->ExecuteRecordset(QStringLiteral("SELECT datumod, datumdo, strm, stropis FROM ") + kComputations
                                           + QStringLiteral(" WHERE obrazec='") + sqlText(form) + QStringLiteral("'"));
    if (rs->EOF())
        return std::nullopt;
    const vb::Variant to = rs->Fields(1).Value();
    if (to.isNull() || to.isEmpty())
        return std::nullopt;
    StoredComputation c;
    const vb::Variant from = rs->Fields(0).Value();
    if (!from.isNull() && !from.isEmpty())
        c.from = vb::CDate(from);
    c.to = vb::CDate(to);
    c.costCentre = core::NzString(rs->Fields(2).Value());
    c.costCentreName = core::NzString(rs->Fields(3).Value());
    return c;
}

// The accounts listed are the prefixes named in the form's lines, so 12 in the message stands for
// the accounts that begin with 12.
UnassignedFigures::UnassignedFigures(const QStringList &accounts)
    : vb::Error(70, QStringLiteral("ZEV"),
                QStringLiteral("Obrazec sešteva tudi knjižbe, ki ne pripadajo nobenemu stroškovnemu mestu (konti %1), zato "
                               "ga uporabnik z omejitvijo stroškovnih mest ne more izpisati v celoti. Vpišite eno od svojih "
                               "stroškovnih mest.")
                    .arg(accounts.join(QStringLiteral(", "))))
{
}

BalanceFormEvaluation::BalanceFormEvaluation(std::shared_ptr<db::Connection> cnGK) : cn_(std::move(cnGK)) {}

// Fills accounts_ with a debit and a credit per account in raw units, through SQLite directly when
// the connection has a handle and through a recordset otherwise. Both branches must keep the same
// conditions, or one form would give different figures on different ledgers.
void BalanceFormEvaluation::loadAccountTotals()
{
    // Amounts another program wrote may not all be added: refused by the column and postings
    // before any total is read.
    core::requireLedgerSums(cn_);
    accounts_.clear();
    QString cc = in_.costCentre;
    if (cc.trimmed().isEmpty())
        cc.clear(); // blanks alone do not name a cost centre
    // One pass over the postings: the totals of every account, of the postings that are not
    // cancelled, dated up to the to-date (and from the from-date), of the cost centre.
    // Of the user's cost centres only, also when none is named.
    const QString centres = core::costCentreRestriction(QStringLiteral("strm"));
    if (sqlite3 *db = cn_->sqliteHandle()) {
        // Each posting is rounded to whole raw units before it is summed, so binary fractions do
        // not build up: 0.1 counts as 1000.
        QString sql = QStringLiteral("SELECT konto, SUM(round(sitdebet*10000)), SUM(round(sitkredit*10000)) FROM PROMET "
                                     "WHERE ifnull(status, '') <> 'S' AND dur IS NOT NULL AND dur < ?1");
        if (in_.from)
            sql += QStringLiteral(" AND dur >= ?2");
        // The cost centre is matched by its beginning, so 12 also takes the postings of 121.
        if (!cc.isEmpty())
            sql += QStringLiteral(" AND substr(strm, 1, length(?3)) = ?3");
        sql += centres;
        sql += QStringLiteral(" GROUP BY konto");
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            sqliteFailure(db);
        const auto bind = [&](int i, const QString &v) {
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because this buffer is
            // gone when the lambda returns.
            const QByteArray b = v.toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        };
        // The bound is the day after the to-date and is itself excluded, so postings with a time
        // of day on the last day still count: for 31 December it is 1 January.
        bind(1, vb::toIsoText(vb::Date{in_.to.serial + 1}));
        if (in_.from)
            bind(2, vb::toIsoText(*in_.from));
        // The parameters are numbered in the SQL, so the cost centre is bound at 3 even when there
        // is no from-date and ?2 does not occur.
        if (!cc.isEmpty())
            bind(3, cc);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *k = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            accounts_.push_back({k ? QString::fromUtf8(k) : QString(), sqlite3_column_int64(st, 1),
                                 sqlite3_column_int64(st, 2)});
        }
        // The statement is released before the result is judged, so the failing path frees it too;
        // rc still holds what the last step returned.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            sqliteFailure(db);
    } else {
        QString sql = QStringLiteral("SELECT konto, SUM(sitdebet) AS d, SUM(sitkredit) AS k FROM PROMET WHERE (Status IS NULL "
                                     "OR Status <> 'S') AND Dur IS NOT NULL AND Dur < datevalue('")
                      + shortDate(vb::Date{in_.to.serial + 1}) + QStringLiteral("')");
        if (in_.from)
            sql += QStringLiteral(" AND Dur >= datevalue('") + shortDate(*in_.from) + QStringLiteral("')");
        if (!cc.isEmpty())
            sql += QStringLiteral(" AND LEFT(Strm, ") + QString::number(cc.size()) + QStringLiteral(") = '")
                   + sqlText(cc) + QStringLiteral("'");
        sql += centres;
        sql += QStringLiteral(" GROUP BY konto");
        const auto rs = cn_->ExecuteRecordset(sql);
        while (!rs->EOF()) {
            // A sum over nothing but Null amounts is itself Null, which rawOf turns into 0.
            accounts_.push_back({core::NzString(rs->Fields(0).Value()), rawOf(rs->Fields(1).Value()),
                                 rawOf(rs->Fields(2).Value())});
            rs->MoveNext();
        }
    }
    // Set last, so a load that throws is repeated from an emptied list at the next request.
    accountsLoaded_ = true;
}

// Returns the debit and credit of the accounts under a prefix, loading the ledger on first use.
// With 1200 holding debit 50, 1210 credit 20 and 1300 debit 7, the prefix 12 gives 50 and 20.
// Results are remembered because several lines may name the same prefix; they hold for one period
// and cost centre, so pripravi_podatke clears them.
std::pair<long long, long long> BalanceFormEvaluation::accountTotals(const QString &prefix)
{
    const auto cached = totals_.find(prefix);
    if (cached != totals_.end())
        return cached.value();
    if (!accountsLoaded_)
        loadAccountTotals();
    // The accounts beginning with the prefix, compared by character codes.
    long long debit = 0, credit = 0;
    for (const AccountTotal &a : accounts_) {
        if (a.konto.startsWith(prefix, Qt::CaseSensitive)) {
            debit += a.debit;
            credit += a.credit;
        }
    }
    totals_.insert(prefix, {debit, credit});
    return {debit, credit};
}

// Adds one line to rowAmount, and for constants to rowThousands too. The source depends on nivo: 0
// is a constant, 1 is accounts, and any other value is another row of the form. False means the
// value could not be had, which lets the caller try the row again in a later pass.
bool BalanceFormEvaluation::izracunaj_vrstico(const FormLine &line)
{
    if (line.nivo == 0) {
        // A constant: both values added, whatever the sign. A blank code names none.
        const auto c = constants_.find(key(line.polje));
        if (line.polje.trimmed().isEmpty() || c == constants_.end())
            return false;
        addRaw(rowAmount, c->first, 1);
        addRaw(rowThousands, c->second, 1);
        return true;
    }
    if (line.nivo == 1) {
        // B takes the debit, D the credit and S the debit less the credit; any other letter takes
        // zero, yet the line counts as computed. A sign other than + subtracts: debit 500 and
        // credit 120 with S and - lower the row by 380.
        const auto [debit, credit] = accountTotals(line.polje.trimmed());
        long long taken = 0;
        if (line.dk == QLatin1String("B"))
            taken = debit;
        else if (line.dk == QLatin1String("D"))
            taken = credit;
        else if (line.dk == QLatin1String("S")) {
            taken = debit;
            addRaw(taken, credit, -1);
        }
        addRaw(rowAmount, taken, line.plusMinus == QLatin1String("+") ? 1 : -1);
        return true;
    }
    // Another row can be used once it is computed, so a reference to a row further down waits for
    // the next pass. Here a sign other than + or - adds nothing, unlike in account lines.
    const auto r = rows_.find(key(line.polje));
    if (r == rows_.end() || !r->computed)
        return false;
    if (line.plusMinus == QLatin1String("+"))
        addRaw(rowAmount, r->amount, 1);
    else if (line.plusMinus == QLatin1String("-"))
        addRaw(rowAmount, r->amount, -1);
    return true;
}

// Returns the number of passes made, which is 0 for a form without rows. The hooks are called
// while the work is under way, in store mode inside the open transaction.
int BalanceFormEvaluation::pripravi_podatke(const BalanceFormInput &in, const BalanceFormHooks &hooks)
{
    in_ = in;
    // What was kept from an earlier request belongs to its period and cost centre, so all of it is
    // dropped before the object is used again.
    constants_.clear();
    rows_.clear();
    totals_.clear();
    accounts_.clear();
    accountsLoaded_ = false;
    const QString form = sqlText(in.form);

    // The form's lines, by row in index order, and the constants.
    QHash<QString, std::vector<FormLine>> lines;
    {
        const auto rs = cn_->ExecuteRecordset(QStringLiteral("SELECT aop, nivo, polje, PLUSMINUS, DK FROM defpost WHERE obrazec='")
                                              + form + QStringLiteral("' ORDER BY aop, zap"));
        while (!rs->EOF()) {
            FormLine l;
            const vb::Variant nivo = rs->Fields(1).Value();
            // A line without a nivo is treated as a reference to another row.
            l.nivo = nivo.isNull() ? 2 : vb::CLng(nivo);
            l.polje = core::NzString(rs->Fields(2).Value());
            l.plusMinus = core::NzString(rs->Fields(3).Value());
            l.dk = core::NzString(rs->Fields(4).Value());
            lines[key(core::NzString(rs->Fields(0).Value()))].push_back(l);
            rs->MoveNext();
        }
    }
    {
        const auto rs = cn_->ExecuteRecordset(QStringLiteral("SELECT sifra, vrednost1, vrednost2 FROM konst"));
        while (!rs->EOF()) {
            constants_.insert(key(core::NzString(rs->Fields(0).Value())),
                              {rawOf(rs->Fields(1).Value()), rawOf(rs->Fields(2).Value())});
            rs->MoveNext();
        }
    }

    if (in.wholeOnly) {
        // The accounts of the form that hold postings of no cost centre in the period.
        QStringList prefixes;
        for (const auto &rowLines : lines)
            for (const FormLine &l : rowLines)
                if (l.nivo == 1 && !l.polje.trimmed().isEmpty() && !prefixes.contains(l.polje.trimmed()))
                    prefixes << l.polje.trimmed();
        QStringList unassigned;
        for (const QString &p : prefixes) {
            // One posting is enough to refuse the form, hence TOP 1; the period is bounded as in
            // loadAccountTotals.
            QString sql = QStringLiteral("SELECT TOP 1 konto FROM PROMET WHERE (Status IS NULL OR Status <> 'S') AND Dur IS NOT NULL "
                                         "AND Dur < datevalue('")
                          + shortDate(vb::Date{in.to.serial + 1}) + QStringLiteral("')");
            if (in.from)
                sql += QStringLiteral(" AND Dur >= datevalue('") + shortDate(*in.from) + QStringLiteral("')");
            // The comparison with a single space covers empty and blank cost centres, and Null is
            // asked for separately.
            sql += QStringLiteral(" AND (strm IS NULL OR strm <= ' ') AND konto like '") + db::likeText(p)
                   + QStringLiteral("%'");
            if (!cn_->ExecuteRecordset(sql)->EOF())
                unassigned << p;
        }
        // Thrown before the transaction begins, so a refused form leaves the stored figures
        // untouched.
        if (!unassigned.isEmpty())
            throw UnassignedFigures(unassigned);
    }

    int passes = 0;
    inMemory_ = !in.store;
    // The table is created ahead of the transaction, so a computation that fails rolls back its
    // figures but not the table.
    if (in.store)
        ensureComputationsTable(*cn_);
    if (in.store)
        cn_->BeginTrans();
    try {
        // A static client-side copy can be rewound for every pass and is not disturbed by the
        // updates sent during the walk. The amounts rows take from one another come from rows_,
        // not from this copy.
        auto rows = std::make_shared<db::Recordset>();
        rows->setCursorLocation(db::adUseClient);
        rows->Open(QStringLiteral("Select * from izppost where obrazec='") + form + QStringLiteral("' order by aop"), cn_,
                   db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        // Each row is written before the walk moves on, so later rows see it.
        const auto store = [&](const QString &aop, long long amount, double thousands, bool computed) {
            if (!in.store)
                return; // kept in rows_ only
            // QString::number writes a decimal point whatever the regional settings, as SQL needs.
            cn_->Execute(QStringLiteral("UPDATE izppost SET ZNESEK1 = ") + QString::number(double(amount) / kRaw, 'f', 4)
                         + QStringLiteral(", defZNES1 = ") + QString::number(thousands, 'f', 4)
                         + QStringLiteral(", zeizracunan = ") + (computed ? QStringLiteral("True") : QStringLiteral("False"))
                         + QStringLiteral(" WHERE obrazec = '") + form + QStringLiteral("' AND aop = '") + sqlText(aop)
                         + QStringLiteral("'"));
        };
        if (hooks.onRowsOpened)
            hooks.onRowsOpened(rows);
        if (!rows->EOF()) {
            // Every row starts uncomputed; a row without lines is 0 and computed.
            while (!rows->EOF()) {
                const QString aop = core::NzString(rows->Fields(QStringLiteral("aop")).Value());
                RowState state;
                state.computed = !lines.contains(key(aop));
                store(aop, 0, 0.0, state.computed);
                rows_.insert(key(aop), state);
                rows->MoveNext();
            }

            bool stop = false;
            int previousFailures = 0;
            // Passes go on until no line fails or the number of failed lines equals that of the
            // pass before. If row 001 refers to 002, which sums accounts, pass 1 has one failure
            // and pass 2 none. If the two refer to each other, both passes have two failures, and
            // the walk ends with both rows uncomputed.
            while (!stop) {
                ++passes;
                if (hooks.onPass)
                    hooks.onPass(passes);
                stop = true;
                int failures = 0;
                rows->MoveFirst();
                while (!rows->EOF()) {
                    const QString aop = core::NzString(rows->Fields(QStringLiteral("aop")).Value());
                    RowState &state = rows_[key(aop)];
                    const auto found = lines.constFind(key(aop));
                    if (!state.computed && found != lines.constEnd()) {
                        if (hooks.onRow)
                            hooks.onRow(passes, aop);
                        // A row that was incomplete starts again from zero, because all its lines
                        // are added anew, including those that succeeded before.
                        rowAmount = 0;
                        rowThousands = 0;
                        bool complete = true;
                        for (const FormLine &l : *found) {
                            bool computed = false;
                            // A SumNotHeld passes through unchanged; a plain overflow is turned
                            // into one that names this row.
                            try {
                                computed = izracunaj_vrstico(l);
                            } catch (const vb::Error &e) {
                                // Lines each of which the ledger holds that add up past the
                                // range of money: the row is named, never stored wrapped.
                                if (e.number() != vb::err::Overflow || dynamic_cast<const db::SumNotHeld *>(&e))
                                    throw;
                                throw db::SumNotHeld(QStringLiteral("Znesek"), {aop.trimmed()});
                            }
                            if (!computed) {
                                stop = false;
                                complete = false;
                                ++failures;
                            }
                        }
                        // Cut to zero before it is stored, so rows that refer to this one also
                        // take zero.
                        if (rowAmount < 0 && !in.negativeAllowed)
                            rowAmount = 0;
                        // A non-zero sum of the constants' second values is used as the thousands
                        // figure; otherwise the amount is rounded, so 1,234,567 gives 1235.
                        const double thousands = rowThousands != 0 ? double(rowThousands) / kRaw
                                                                   : double(thousandsOf(rowAmount));
                        // An incomplete row is written as well, with the lines that could be added
                        // so far and zeizracunan set to False.
                        store(aop, rowAmount, thousands, complete);
                        state.amount = rowAmount;
                        state.thousands = thousands;
                        state.computed = complete;
                    }
                    rows->MoveNext();
                }
                if (failures == previousFailures)
                    stop = true;
                previousFailures = failures;
            }
        }
        if (in.store) {
            // The rows now hold this period and this cost centre, whoever computed them before.
            QString cc = in.costCentre;
            if (cc.trimmed().isEmpty())
                cc.clear();
            // Deleting before inserting keeps one record per form, and it shares the transaction
            // with the figures it describes. The name is cut to 50 characters, the width of
            // stropis.
            cn_->Execute(QStringLiteral("DELETE FROM ") + kComputations + QStringLiteral(" WHERE obrazec='") + form
                         + QStringLiteral("'"));
            cn_->Execute(QStringLiteral("INSERT INTO ") + kComputations
                         + QStringLiteral(" (obrazec, datumod, datumdo, strm, stropis) VALUES ('") + form + QStringLiteral("', ")
                         + (in.from ? dateLiteral(*in.from) : QStringLiteral("NULL")) + QStringLiteral(", ")
                         + dateLiteral(in.to) + QStringLiteral(", '") + sqlText(cc) + QStringLiteral("', '")
                         + sqlText(cc.isEmpty() ? QString() : in.costCentreName.left(50)) + QStringLiteral("')"));
            cn_->CommitTrans();
        }
    } catch (...) {
        // Everything thrown inside the block ends here, including from a hook, so the stored
        // figures return to their earlier state before the exception travels on.
        if (in.store)
            cn_->RollbackTrans();
        throw;
    }
    return passes;
}

std::shared_ptr<db::Recordset> BalanceFormEvaluation::sestaviRS(const BalanceFormInput &in)
{
    // A recordset built in memory; ADO takes new fields only while it is closed, so they are
    // appended before Open.
    auto out = std::make_shared<db::Recordset>();
    out->Fields().Append(QStringLiteral("aop"), db::adChar, 5);
    out->Fields().Append(QStringLiteral("Opis"), db::adChar, 50);
    out->Fields().Append(QStringLiteral("Znesek1"), db::adCurrency);
    out->Fields().Append(QStringLiteral("Znesek2"), db::adCurrency);
    out->Fields().Append(QStringLiteral("oblika"), db::adChar, 1);
    out->Open();

    auto rows = std::make_shared<db::Recordset>();
    rows->setCursorLocation(db::adUseClient);
    rows->Open(QStringLiteral("Select * from izppost where obrazec='") + sqlText(in.form) + QStringLiteral("'order by aop"),
               cn_, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    const auto number = [&](const char *field) { return rows->Fields(QString::fromLatin1(field)).Value(); };
    const auto nonZero = [](const vb::Variant &v) { return !v.isNull() && !v.isEmpty() && vb::CDbl(v) != 0; };
    while (!rows->EOF()) {
        const RowState mine = rows_.value(key(core::NzString(number("aop"))));
        // Zero is judged on the figures in the unit being printed: in thousands, a computed amount
        // of 400 rounds to 0 and its row is left out unless zero rows are wanted. Stored rows are
        // also kept for a non-zero second figure.
        const bool take = in.printZeroRows
                          || (inMemory_ && (in.thousands ? mine.thousands != 0 : mine.amount != 0))
                          || (!inMemory_ && !in.thousands && (nonZero(number("ZNESEK1")) || nonZero(number("ZNESEK2"))))
                          || (!inMemory_ && in.thousands && (nonZero(number("defZNES1")) || nonZero(number("defZNES2"))));
        if (take) {
            QString opis = core::NzString(number("Opis"));
            const vb::Variant z = number("zamik");
            int zamik = z.isNull() || z.isEmpty() ? 0 : vb::CLng(z);
            if (zamik > 0) {
                // The tab, the indent and the shortened text fill the 50 characters of Opis
                // exactly: with zamik 4 that is 1 + 4 + 45. At the cap of 49 no text is left.
                zamik = std::min(zamik, 49);
                opis = QStringLiteral("\t") + QString(zamik, QLatin1Char(' ')) + opis.left(49 - zamik);
            }
            // A stored figure is a row's sum as it was computed; one past the range of money (as
            // another program may store it) is refused by its row, like a sum computed so.
            const auto amount = [&](const char *units, const char *thousands) {
                const vb::Variant v = number(in.thousands ? thousands : units);
                if (v.isNull() || v.isEmpty())
                    return vb::Variant(vb::Currency::fromRaw(0));
                try {
                    return vb::Variant(vb::CCur(v));
                } catch (const vb::Error &e) {
                    if (e.number() != vb::err::Overflow)
                        throw;
                    throw db::SumNotHeld(QStringLiteral("Znesek"), {core::NzString(number("aop")).trimmed()});
                }
            };
            // The comparison figure is zero here, because an evaluation in memory computes the
            // first figure alone.
            const auto computed = [&](bool comparison) {
                if (comparison)
                    return vb::Variant(vb::Currency::fromRaw(0));
                return in.thousands ? vb::Variant(vb::CCur(vb::Variant(mine.thousands)))
                                    : vb::Variant(vb::Currency::fromRaw(mine.amount));
            };
            out->AddNew();
            out->Fields(QStringLiteral("aop")).setValue(vb::Variant(core::NzString(number("aop"))));
            out->Fields(QStringLiteral("Opis")).setValue(vb::Variant(opis));
            out->Fields(QStringLiteral("Znesek1")).setValue(inMemory_ ? computed(false) : amount("ZNESEK1", "defZNES1"));
            out->Fields(QStringLiteral("Znesek2")).setValue(inMemory_ ? computed(true) : amount("ZNESEK2", "defZNES2"));
            out->Fields(QStringLiteral("oblika")).setValue(vb::Variant(core::NzString(number("oblika"))));
            out->Update();
        }
        rows->MoveNext();
    }
    // MoveFirst fails on an empty recordset, so it is skipped when no row was taken.
    if (!(out->EOF() && out->BOF()))
        out->MoveFirst();
    return out;
}

} // namespace ledger_reports
