// The statement of the demo firm's year, built month by month and for a period, against the same
// totals computed here with plain SQL from the postings, the chart of accounts and the kinds (with
// the direct postings and the material issues), to the cent, for the base variant and for variant 1
// with its letter kind codes.
#include "obolfixture.h"

#include "lib/generator.h"
#include "obol/kreirajtab.h"
#include "platform/ui/testprompter.h"
#include "platform/vb/convert.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace oboltest;

namespace {

constexpr int kYear = 2025;

const QString &installation()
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

// The totals of the period with plain SQL (SQLite's own functions, no program extension).
Totals expected(const QString &variant, const QDate &from, const QDate &to)
{
    const QString dir = installation();
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((dir + "/GK.MDB").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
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

// The statement recordset summed by kind and cost centre.
Totals statement(db::Recordset &rs)
{
    Totals out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const long long cents = std::llround(vb::CDbl(rs.Fields("ZNESEK").Value()) * 100);
        const QString key = rs.Fields("skonto").Value().toString() + "|" + rs.Fields("nalog").Value().toString();
        out[key] += cents;
        if (out[key] == 0)
            out.remove(key);
    }
    return out;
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

class ObolDemoYear : public ::testing::TestWithParam<const char *> {};

} // namespace

TEST_P(ObolDemoYear, EveryMonthOfTheCumulativeStatementEqualsThePlainSum)
{
    DemoFirm f(GetParam());
    f.state.rsVsp = obol::openKindsLookup(obol::Mode::Cumulative);
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    int kindsSeen = 0;
    for (int m = 1; m <= 12; ++m) {
        const QDate first(kYear, m, 1), last = first.addMonths(1).addDays(-1);
        f.ch.od = first.toString("dd.MM.yyyy");
        f.ch.dd = last.toString("dd.MM.yyyy");
        obol::kreirajTABKumulativni(f.state, f.ch, f.progress, true);
        ASSERT_TRUE(f.state.obolOdprt) << m;
        const Totals want = expected(GetParam(), first, last);
        EXPECT_EQ(statement(*f.state.rsObol), want) << "month " << m;
        kindsSeen = std::max<int>(kindsSeen, int(want.size()));
    }
    EXPECT_GT(kindsSeen, 30); // a real statement, not an empty one
    EXPECT_TRUE(prompter.calls().empty());
    // The year over the built months, at the level of one character.
    f.ch.od = QString("01.01.%1").arg(kYear);
    f.ch.dd = QString("31.12.%1").arg(kYear);
    f.ch.lvl = obol::Level::Enomestno;
    obol::kreirajTABKumulativni(f.state, f.ch, f.progress, false);
    Totals year;
    const Totals all = expected(GetParam(), QDate(kYear, 1, 1), QDate(kYear, 12, 31));
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QStringList k = it.key().split('|');
        year[k[0] + "|" + k[1].left(1)] += it.value();
    }
    for (auto it = year.begin(); it != year.end();)
        it = it.value() == 0 ? year.erase(it) : std::next(it);
    EXPECT_EQ(statement(*f.state.rsObol), year);
}

TEST_P(ObolDemoYear, PeriodStatementEqualsThePlainSum)
{
    DemoFirm f(GetParam());
    f.state.rsVsp = obol::openKindsLookup(obol::Mode::Period);
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    f.ch.od = QString("10.02.%1").arg(kYear);
    f.ch.dd = QString("15.11.%1").arg(kYear);
    obol::kreirajTABPeriod(f.state, f.ch, f.progress);
    ASSERT_TRUE(f.state.obolOdprt);
    EXPECT_EQ(statement(*f.state.rsObol), expected(GetParam(), QDate(kYear, 2, 10), QDate(kYear, 11, 15)));
}

INSTANTIATE_TEST_SUITE_P(Variants, ObolDemoYear, ::testing::Values("", "1"),
                         [](const auto &info) { return std::string(*info.param ? "Variant1LetterCodes" : "BaseVariant"); });
