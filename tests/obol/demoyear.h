#pragma once
// The demo firm's year for the statement tests: one generated installation shared by the tests,
// the statement figures computed with plain SQL from the postings, the chart of accounts and the
// kinds (with the direct postings and the material issues), and the firm with one OBOL variant
// whose own database is copied per test.
#include "obolfixture.h"

#include "lib/generator.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>

#include <sqlite3.h>

namespace demoyear {

using namespace oboltest;

inline constexpr int kYear = 2025;

inline const QString &installation()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 12000;
        o.year = kYear;
        o.archive = false;
        demo::generateInstallation(o);
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

using Totals = QMap<QString, long long>; // "kind|cost centre" -> cents

// The totals of the period with plain SQL (SQLite's own functions, no program extension), over
// the installation in `dir`, its ledger file `ledger` (GK.MDB, or GKARH.MDB for its archive).
inline Totals expectedIn(const QString &dir, const QString &ledger, const QString &variant, const QDate &from,
                         const QDate &to)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((dir + "/" + ledger).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QString own = variant.isEmpty() ? "ZEV.MDB" : "ZEV" + variant + ".MDB";
    for (const auto &[f, alias] : {std::pair{QString("TOLSIF.MDB"), "t"}, std::pair{own, "z"}, std::pair{QString("GAX.MDB"), "g"}})
        sqlite3_exec(db, QStringLiteral("ATTACH '%1/%2' AS %3").arg(dir, f, alias).toUtf8().constData(), nullptr, nullptr, nullptr);
    const QString a = from.toString(Qt::ISODate), b = to.toString(Qt::ISODate);
    const QString sql = QStringLiteral(
        // ledger: the account's own class, a kind of the variant, accounts of classes 4, 5 and 7,
        // journals other than Z4x.. and Z7x.., not cancelled, with a cost centre
        "SELECT k.OBOL%1 AS kind, p.strm AS centre, CASE WHEN v.PO = 'P' THEN p.sitkredit ELSE p.sitdebet END AS amount"
        " FROM PROMET p JOIN t.KONTI k ON k.Konto = p.konto JOIN OBOLVSP%1 v ON v.vsp = k.OBOL%1"
        " WHERE trim(k.OBOL%1) <> '' AND p.dur BETWEEN '%2' AND '%3' AND substr(p.konto, 1, 1) IN ('4', '5', '7')"
        " AND NOT (length(p.temeljnica) >= 3 AND substr(p.temeljnica, 1, 2) IN ('Z4', 'Z7'))"
        " AND p.status <> 'S' AND trim(p.strm) <> ''"
        " UNION ALL SELECT trim(VS), coalesce(trim(Strm), '0000-0000'), Znesek FROM z.obol"
        " WHERE VS IS NOT NULL AND Datum BETWEEN '%2' AND '%3'"
        " UNION ALL SELECT trim(s.OBOLVSP), trim(p.nalog), p.KOLICINA * p.POPCENA FROM g.promet p JOIN g.sifsklad s ON s.Skl = p.SKL"
        " WHERE p.SIFRADOK = 'IZD' AND p.status <> 'S' AND trim(p.nalog) <> '' AND trim(s.OBOLVSP) <> ''"
        " AND p.DATUMDOK BETWEEN '%2' AND '%3'").arg(variant, a, b);
    const QString grouped = "SELECT kind, centre, SUM(amount) FROM (" + sql + ") GROUP BY kind, centre";
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, grouped.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    Totals out;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const long long cents = std::llround(sqlite3_column_double(st, 2) * 100);
        if (cents != 0)
            out[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + "|" +
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))] += cents;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The same over the shared installation's working year.
inline Totals expected(const QString &variant, const QDate &from, const QDate &to)
{
    return expectedIn(installation(), QStringLiteral("GK.MDB"), variant, from, to);
}

// The demo firm with one OBOL variant: its own database copied for the test.
class DemoFirm {
public:
    explicit DemoFirm(const QString &variant)
    {
        db::registerDataShaping();
        core::resetGlobals();
        const QString dir = installation();
        const QString own = variant.isEmpty() ? "ZEV.MDB" : "ZEV" + variant + ".MDB";
        QFile::copy(dir + "/" + own, tmp.file("ZEV.MDB"));
        auto &s = core::settings();
        s.gkConnStr = jet(dir + "/GK.MDB");
        s.gkShapeConnStr = shape(dir + "/GK.MDB");
        s.tolConnStr = jet(dir + "/TOLSIF.MDB");
        s.gaxShapeConnStr = shape(dir + "/GAX.MDB");
        s.zevConnStr = jet(tmp.file("ZEV.MDB"));
        s.zevShapeConnStr = shape(tmp.file("ZEV.MDB"));
        s.obolIzbrani = variant;
        s.obolVspTable = "OBOLVSP" + variant;
        core::user().userLevel = "01";
        auto &c = core::connections();
        for (auto [cn, cs] : {std::pair{&c.cnTol, s.tolConnStr}, std::pair{&c.cnGKShape, s.gkShapeConnStr},
                              std::pair{&c.cnGK, s.gkConnStr}, std::pair{&c.cnZevShape, s.zevShapeConnStr},
                              std::pair{&c.cnZev, s.zevConnStr}}) {
            *cn = db::Connection::create();
            (*cn)->Open(cs);
        }
        core::attachOwnDatabases();
    }
    ~DemoFirm()
    {
        auto &c = core::connections();
        for (const auto &cn : {c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
            core::closeQuietly(cn);
        state.rsObol.reset();
        state.rsVsp.reset();
        core::resetGlobals();
    }
    testsupport::TempDir tmp;
    obol::ObolWindowState state;
    Choices ch;
    RecordingProgress progress;
};

} // namespace demoyear
