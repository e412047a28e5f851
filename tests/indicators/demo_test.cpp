// The demo firm's indicators evaluated for March against the same sums computed with plain SQL
// over PROMET: ledger sums with their sides and signs, overdue balances of customers and
// suppliers, a cost-centre prefix, an indicator of several terms.
#include "indicators/evaluation.h"

#include "demofirm.h"

#include "core/globals.h"
#include "core/tols.h"
#include "graphs/io.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace {

// One number from plain SQLite, in cents.
qint64 plainCents(const char *file, const QString &sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QDir(indtest::demoFolder()).filePath(QString::fromLatin1(file)).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    const QString wrapped = QStringLiteral("SELECT CAST(round(coalesce((%1), 0) * 100) AS INTEGER)").arg(sql);
    EXPECT_EQ(sqlite3_prepare_v2(db, wrapped.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    qint64 v = 0;
    if (st && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

struct Term {
    QString izvor, oznaka, strm, konto, stran, pm;
};

// The term's sum up to `to` (from `from` unless empty), written out in SQL of its own.
qint64 expected(const Term &t, const QString &stran, const QString &from, const QString &to)
{
    const char *file = to < QLatin1String("2025-01-01") ? "GKARH.MDB" : "GK.MDB";
    const QString strm = t.strm.trimmed().isEmpty() ? QString() : QStringLiteral(" AND strm LIKE '%1%'").arg(t.strm);
    qint64 v = 0;
    if (t.oznaka.startsWith(QLatin1String("KUPZ")) || t.oznaka.startsWith(QLatin1String("DOBZ"))) {
        const int days = t.oznaka.mid(4).toInt();
        if (days == 0) {
            const QString side = t.oznaka.startsWith(QLatin1String("KUPZ")) ? QStringLiteral("sitdebet") : QStringLiteral("sitkredit");
            v = plainCents(file, QStringLiteral("SELECT total(CASE WHEN %1 > 0 AND date(valuta) > '%2' THEN 0 ELSE sitdebet - sitkredit END)"
                                                " FROM PROMET WHERE date(dur) <= '%2' AND konto LIKE '%3%'%4")
                                     .arg(side, to, t.konto, strm));
        } else {
            const QString e = QDate::fromString(to, Qt::ISODate).addDays(-days).toString(Qt::ISODate);
            v = plainCents(file, QStringLiteral("SELECT total(s) FROM (SELECT total(sitdebet - sitkredit) s FROM PROMET"
                                                " WHERE date(dur) <= '%1' AND konto LIKE '%2%'%3 GROUP BY konto, stevdok"
                                                " HAVING max(date(valuta)) < '%4')")
                                     .arg(to, t.konto, strm, e));
        }
    } else {
        const QString amount = stran == QLatin1String("B") ? QStringLiteral("sitdebet")
            : stran == QLatin1String("D")                  ? QStringLiteral("sitkredit")
                                                           : QStringLiteral("sitdebet - sitkredit");
        const QString period = stran == QLatin1String("Z") || from.isEmpty()
            ? QStringLiteral("date(dur) <= '%1'").arg(to)
            : QStringLiteral("date(dur) BETWEEN '%1' AND '%2'").arg(from, to);
        v = plainCents(file, QStringLiteral("SELECT total(%1) FROM PROMET WHERE %2 AND konto LIKE '%3%'%4 AND status <> 'S'"
                                            " AND substr(temeljnica, 1, 3) NOT IN ('Z4_', 'Z7_')")
                                 .arg(amount, period, t.konto, strm));
    }
    return t.pm == QLatin1String("-") ? -v : v;
}

} // namespace

TEST(IndicatorsOnTheDemoFirm, EveryIndicatorEqualsPlainSql)
{
    indtest::openDemo();
    auto &c = core::connections();

    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("Select * from KAZALNIKI order by aop, AKTIVEN  "), c.cnZev, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    // The terms of every indicator, as the definitions hold them.
    std::map<QString, std::vector<Term>> terms;
    std::map<QString, QString> stranOf;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        Term t{core::NzString(rs->Fields("IZVOR")), core::NzString(rs->Fields("OZNAKA")), core::NzString(rs->Fields("STRM")),
               core::NzString(rs->Fields("KONTO")), core::NzString(rs->Fields("STRAN")), core::NzString(rs->Fields("PM"))};
        const QString aop = core::NzString(rs->Fields("AOP"));
        if (rs->Fields("AKTIVEN").Value().toBool())
            stranOf[aop] = t.stran;
        terms[aop].push_back(t);
    }
    ASSERT_GE(terms.size(), 12u);
    ASSERT_TRUE(terms.count(QStringLiteral("100")));  // the result graph's row
    ASSERT_TRUE(terms.count(QStringLiteral("075")));  // suppliers over 30 days
    ASSERT_EQ(terms[QStringLiteral("025")].front().strm, QStringLiteral("1"));

    indicators::posodobi_kazalnike({QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"), QStringLiteral("01.03.2024"),
                                    QStringLiteral("31.03.2024"), QString(), true},
                                   *rs, indicators::programLedger());
    int nonZero = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const QString aop = core::NzString(rs->Fields("AOP"));
        qint64 kum = 0, nadan = 0, prim = 0;
        for (const Term &t : terms[aop]) {
            kum += expected(t, stranOf[aop], QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
            nadan += expected(t, stranOf[aop], QString(), QStringLiteral("2025-02-28"));
            prim += expected(t, stranOf[aop], QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        }
        SCOPED_TRACE(aop.toStdString());
        EXPECT_EQ(core::NzCurrency(rs->Fields("KUMULATIVNO")).raw / 100, kum);
        EXPECT_EQ(core::NzCurrency(rs->Fields("NADAN")).raw / 100, nadan);
        EXPECT_EQ(core::NzCurrency(rs->Fields("PRIMERJAVA")).raw / 100, prim);
        nonZero += kum != 0 && prim != 0;
    }
    EXPECT_GE(nonZero, 8); // the demo gives most indicators figures in both years
    core::resetGlobals();
}
