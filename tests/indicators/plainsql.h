#pragma once
// The demo firm's indicator terms summed with plain SQLite over the files that hold the days
// asked for: the ledger of the working year 2025 and the archive of 2024.
#include "demofirm.h"

#include "core/tols.h"
#include "platform/db/recordset.h"

#include <QDate>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <vector>

namespace indtest {

// One number from plain SQLite, in cents.
inline qint64 plainCents(const char *file, const QString &sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QDir(demoFolder()).filePath(QString::fromLatin1(file)).toUtf8().constData(), &db,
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

// The term's sum up to `to` (from `from` unless empty), written out in SQL of its own: a figure at
// a date from the file of that date, the postings of a period from every file with days of it.
inline qint64 expected(const Term &t, const QString &stran, const QString &from, const QString &to)
{
    const QString workingYearStart = QStringLiteral("2025-01-01");
    const char *file = to < workingYearStart ? "GKARH.MDB" : "GK.MDB";
    const QString strm = t.strm.trimmed().isEmpty() ? QString() : QStringLiteral(" AND strm LIKE '%1%'").arg(t.strm);
    qint64 v = 0;
    if (t.oznaka.startsWith(QLatin1String("KUPZ")) || t.oznaka.startsWith(QLatin1String("DOBZ"))) {
        const int days = t.oznaka.mid(4).toInt();
        if (days == 0) {
            const QString side = t.oznaka.startsWith(QLatin1String("KUPZ")) ? QStringLiteral("sitdebet") : QStringLiteral("sitkredit");
            v = plainCents(file, QStringLiteral("SELECT total(CASE WHEN %1 > 0 AND date(valuta) > '%2' THEN 0 ELSE sitdebet - sitkredit END)"
                                                " FROM PROMET WHERE date(dur) <= '%2' AND konto LIKE '%3%'%4 AND status <> 'S'")
                                     .arg(side, to, t.konto, strm));
        } else {
            const QString e = QDate::fromString(to, Qt::ISODate).addDays(-days).toString(Qt::ISODate);
            v = plainCents(file, QStringLiteral("SELECT total(s) FROM (SELECT total(sitdebet - sitkredit) s FROM PROMET"
                                                " WHERE date(dur) <= '%1' AND konto LIKE '%2%'%3 AND status <> 'S' GROUP BY konto, stevdok"
                                                " HAVING max(date(valuta)) < '%4')")
                                     .arg(to, t.konto, strm, e));
        }
    } else {
        const QString amount = stran == QLatin1String("B") ? QStringLiteral("sitdebet")
            : stran == QLatin1String("D")                  ? QStringLiteral("sitkredit")
                                                           : QStringLiteral("sitdebet - sitkredit");
        const bool balance = stran == QLatin1String("Z") || from.isEmpty();
        const QString period = balance ? QStringLiteral("date(dur) <= '%1'").arg(to)
                                       : QStringLiteral("date(dur) BETWEEN '%1' AND '%2'").arg(from, to);
        const QString sql = QStringLiteral("SELECT total(%1) FROM PROMET WHERE %2 AND konto LIKE '%3%'%4 AND status <> 'S'"
                                           " AND substr(temeljnica, 1, 3) NOT IN ('Z4_', 'Z7_')")
                                .arg(amount, period, t.konto, strm);
        v = plainCents(file, sql);
        if (!balance && from < workingYearStart && to >= workingYearStart)
            v += plainCents("GKARH.MDB", sql);
    }
    return t.pm == QLatin1String("-") ? -v : v;
}

// The terms of every indicator as the definitions in `rs` hold them (KAZALNIKI), and the side of
// each indicator's visible row.
struct IndicatorTerms {
    std::map<QString, std::vector<Term>> terms;
    std::map<QString, QString> stranOf;
};
inline IndicatorTerms indicatorTerms(db::Recordset &rs)
{
    IndicatorTerms out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        Term t{core::NzString(rs.Fields("IZVOR")), core::NzString(rs.Fields("OZNAKA")), core::NzString(rs.Fields("STRM")),
               core::NzString(rs.Fields("KONTO")), core::NzString(rs.Fields("STRAN")), core::NzString(rs.Fields("PM"))};
        const QString aop = core::NzString(rs.Fields("AOP"));
        if (rs.Fields("AKTIVEN").Value().toBool())
            out.stranOf[aop] = t.stran;
        out.terms[aop].push_back(t);
    }
    return out;
}

} // namespace indtest
