#pragma once
#include <QStringList>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>
// A small firm for the OBOL build: the ledger, the code lists, the own database and the stock
// database made from the program's schemas in a temporary folder, the settings and connections
// as the start-up leaves them, a user of level "00", and the kinds lookup of a window.
// Tests put their rows in with plain SQL.
#include "core/globals.h"
#include "core/registry.h"
#include "core/userlevel.h"
#include "lib/freshdb.h"
#include "obol/kreirajobol.h"
#include "obol/obolstate.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <sqlite3.h>

// Readable texts in the messages of failed expectations.
#include "support/qstringprint.h"

// A statement's grouped rows as the build's query gives them (SPO, kind, centre, ZNESEK), for the
// grids' fills.
using StatementRow = std::tuple<const char *, const char *, const char *, double>;
inline std::shared_ptr<db::Recordset> statementRows(const std::vector<StatementRow> &rows)
{
    std::vector<db::ColumnDef> cols(4);
    cols[0].name = "SPO";
    cols[1].name = "skonto";
    cols[2].name = "nalog";
    cols[3].name = "ZNESEK";
    cols[3].type = db::adCurrency;
    std::vector<std::vector<vb::Variant>> data;
    for (const auto &[spo, vs, nalog, z] : rows)
        data.push_back({vb::Variant(QString::fromLatin1(spo)), vb::Variant(QString::fromLatin1(vs)),
                        vb::Variant(QString::fromLatin1(nalog)), vb::Variant(vb::Currency::fromDouble(z))});
    return db::Recordset::fromRows(cols, data);
}

// The window's list of cost centres: each code with the description "Mesto <code>".
inline std::shared_ptr<db::Recordset> centreList(const QStringList &codes)
{
    std::vector<db::ColumnDef> cols(2);
    cols[0].name = "nalog";
    cols[1].name = "Opis";
    std::vector<std::vector<vb::Variant>> data;
    for (const QString &c : codes)
        data.push_back({vb::Variant(c), vb::Variant(QStringLiteral("Mesto ") + c)});
    return db::Recordset::fromRows(cols, data);
}

namespace oboltest {

// Every row of `sql` on the database file `path`, opened read-only with plain SQLite, its columns
// joined by "|".
inline QStringList rowsOfFile(const QString &path, const QString &sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList c;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                c << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            out << c.join(QLatin1Char('|'));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The user SKUPINA of level 01 limited to two groups' centres, as the login leaves them: the
// session's write rule on over the statement tables.
inline void logInLimitedUser()
{
    core::user().userName = QStringLiteral("SKUPINA");
    core::user().userLevel = QStringLiteral("01");
    core::user().costCondition = QStringLiteral("nalog like '11%' or nalog = '42001'");
    core::setWriteRuleTables({{QStringLiteral("OBOL_KUMULATIVNI"), {QStringLiteral("STRM")}},
                              {QStringLiteral("Obol_*"), {QStringLiteral("STRM")}}});
    core::applySessionWriteRule();
}
// No condition and no write rule again.
inline void logOutLimitedUser()
{
    core::user().costCondition.clear();
    core::applySessionWriteRule();
    core::setWriteRuleTables({});
}

// The figures of a grid from column `first` on that are wider than their column ("r,c text"):
// a right-aligned figure is cut on its left, losing digits or its sign.
template <class Grid>
QStringList cutFigures(const Grid &g, int first)
{
    QStringList out;
    QFont bold = g.font();
    bold.setBold(true);
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = first; c < g.Cols(); ++c) {
            const QString t = g.TextMatrix(r, c);
            const QFontMetrics m(g.cellFontBold(r, c) ? bold : g.font());
            // The cell's text stands 2 pixels in from either edge.
            if (!t.isEmpty() && (m.horizontalAdvance(t) + 4) * 15 > g.ColWidth(c))
                out << QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(t);
        }
    return out;
}

inline QString jet(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }
inline QString shape(const QString &path)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

inline vb::Date d(int day, int month, int year) { return vb::DateSerial(year, month, day); }

class Firm {
public:
    explicit Firm(bool withStock = true)
    {
        db::registerDataShaping();
        core::resetGlobals();
        const QDateTime created(QDate(2011, 3, 14), QTime(9, 0));
        demo::createDatabase(file("GK.MDB"), demo::Schema::Ledger, created);
        demo::createDatabase(file("TOLSIF.MDB"), demo::Schema::CodeLists, created);
        demo::createDatabase(file("PARTNER.MDB"), demo::Schema::Partners, created);
        demo::createDatabase(file("ZEV.MDB"), demo::Schema::Own, created);
        if (withStock)
            demo::createDatabase(file("GAX.MDB"), demo::Schema::Stock, created);
        auto &s = core::settings();
        s.gkConnStr = jet(file("GK.MDB"));
        s.gkShapeConnStr = shape(file("GK.MDB"));
        s.tolConnStr = jet(file("TOLSIF.MDB"));
        s.zevConnStr = jet(file("ZEV.MDB"));
        s.zevShapeConnStr = shape(file("ZEV.MDB"));
        s.gaxShapeConnStr = withStock ? shape(file("GAX.MDB")) : QString();
        s.obolIzbrani = QString();
        s.obolVspTable = QStringLiteral("OBOLVSP");
        core::user().userLevel = QStringLiteral("00");
        // The kinds of the base variant and of variant 1 (letter codes).
        sql("GK.MDB",
            "INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, dosvsp) VALUES"
            " ('10','PRIHODKI','P','V',NULL), ('101','Prihodki od prodaje','P','1','P101'),"
            " ('201','Stroški materiala','O','2','O201'), ('203','Drobni inventar','O','2','O203'),"
            " ('401','Plače','O','P','O401'), ('500','Brez strani','', NULL, 'X500'), ('601','Režijski prihodki','P','R',NULL),"
            " ('602','Režijski odhodki','O','S',NULL);"
            "INSERT INTO OBOLVSP1 (vsp, Opis, PO, TIP, dosvsp) VALUES"
            " ('P1','Prihodki','P','1','P1'), ('O1','Material','O','2','O1'), ('O3','Delo','O','P','O3');");
        sql("TOLSIF.MDB",
            "INSERT INTO KONTI (Konto, Naziv, OBOL, OBOL1) VALUES"
            " ('7600','Prihodki od prodaje','101','P1'), ('4000','Material','201','O1'), ('4100','Plače','401','O3'),"
            " ('4110','Prispevki',' ',NULL), ('4120','Brez vrste','999',NULL), ('5000','Drugo','500',NULL),"
            " ('6000','Zaloge','201','O1'), ('40','Skupina','201','O1');"
            "INSERT INTO NALOGI (nalog, opis, Poraba) VALUES ('1','Proizvodnja',NULL), ('1100','Obdelava',NULL),"
            " ('2001','Uprava',NULL), ('12345','Stroj','2001'), ('12346','Stroj 2','201');");
        openConnections();
    }

    ~Firm()
    {
        auto &c = core::connections();
        for (const auto &cn : {c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGaxShape})
            core::closeQuietly(cn);
        state.rsVsp.reset();
        state.rsObol.reset();
        state.rsObolP.reset();
        core::resetGlobals();
    }

    QString file(const char *name) const { return dir.file(QString::fromLatin1(name)); }

    void openConnections()
    {
        auto &c = core::connections();
        c.cnTol = db::Connection::create();
        c.cnTol->Open(core::settings().tolConnStr);
        c.cnGKShape = db::Connection::create();
        c.cnGKShape->Open(core::settings().gkShapeConnStr);
        c.cnGK = db::Connection::create();
        c.cnGK->Open(core::settings().gkConnStr);
        c.cnZevShape = db::Connection::create();
        c.cnZevShape->Open(core::settings().zevShapeConnStr);
        if (core::settings().mdbIndex) {
            c.cnZev = c.cnZevShape;
        } else {
            c.cnZev = db::Connection::create();
            c.cnZev->Open(core::settings().zevConnStr);
        }
        core::attachOwnDatabases();
    }

    // Runs SQL on a file of the firm (program's collation not needed for plain inserts).
    void sql(const char *name, const char *text) const { sql(name, QString::fromUtf8(text)); }
    void sql(const char *name, const QString &text) const
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file(name).toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << text.toStdString();
        sqlite3_free(err);
        sqlite3_close(db);
    }

    // A posting of the ledger: date "yyyy-mm-dd".
    void posting(const char *date, const char *konto, const char *strm, double debit, double credit,
                 const char *temeljnica = "IR01", const char *status = "") const
    {
        sql("GK.MDB", QStringLiteral("INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica, status) "
                                     "VALUES ('%1','%2',%3,%4,%5,'%6',%7)")
                          .arg(QString::fromLatin1(date), QString::fromLatin1(konto),
                               strm ? QStringLiteral("'%1'").arg(QString::fromUtf8(strm)) : QStringLiteral("NULL"))
                          .arg(debit)
                          .arg(credit)
                          .arg(QString::fromLatin1(temeljnica),
                               status ? QStringLiteral("'%1'").arg(QString::fromLatin1(status)) : QStringLiteral("NULL")));
    }

    // Rows of an own table as "a|b|c" texts, ordered.
    QStringList rows(const QString &select) const
    {
        QStringList out;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(select, core::connections().cnZevShape, db::adOpenStatic, db::adLockReadOnly);
        while (!rs->EOF()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i) {
                const vb::Variant v = rs->fieldValue(i);
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
            rs->MoveNext();
        }
        return out;
    }

    // Credit less debit of 7600 for centre 1100 over the days ("yyyy-mm-dd"), in cents, read from
    // the ledger file itself.
    qint64 ledgerRevenue(const char *from, const char *to) const
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file("GK.MDB").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT total(sitkredit) - total(sitdebet) FROM PROMET WHERE konto='7600' "
                                              "AND strm='1100' AND dur>='%1' AND dur<='%2'")
                                   .arg(QString::fromLatin1(from), QString::fromLatin1(to))
                                   .toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK);
        qint64 cents = 0;
        if (sqlite3_step(st) == SQLITE_ROW)
            cents = std::llround(sqlite3_column_double(st, 0) * 100.0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return cents;
    }
    // What a statement table holds of the same (revenue kind 101 of centre 1100), in cents: the
    // table with its condition ("Obol_01022024_29022024 WHERE 1=1").
    qint64 storedRevenue(const QString &source) const
    {
        const QStringList r = rows(QStringLiteral("SELECT sum(ZNESEK) FROM ") + source +
                                   QStringLiteral(" AND STRM='1100' AND SKONTO='101'"));
        return r.isEmpty() || r.first() == QLatin1String("NULL") ? 0 : std::llround(vb::CDbl(vb::Variant(r.first())) * 100.0);
    }
    // The same of the months first..last ("yyyymm") of the cumulative statement.
    qint64 storedMonthsRevenue(const char *first, const char *last = nullptr) const
    {
        return storedRevenue(QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC>='%1' AND MESEC<='%2'")
                                 .arg(QString::fromLatin1(first), QString::fromLatin1(last ? last : first)));
    }

    void openKinds(obol::Mode mode) { state.rsVsp = obol::openKindsLookup(mode); }

    testsupport::TempDir dir;
    obol::ObolWindowState state;
};

// A progress that records what the build reports and can ask to stop at a given step.
class RecordingProgress : public obol::BuildProgress {
public:
    void begin(const QString &what) override { begun << what; }
    void stage(const QString &caption, long) override { stages << caption; }
    void step(long) override
    {
        ++steps;
        if (onStep)
            onStep(steps);
    }
    bool stopRequested() override { return stopAtStep > 0 && steps >= stopAtStep; }
    QStringList begun, stages;
    long steps = 0;
    long stopAtStep = 0;
    std::function<void(long)> onStep;
};

// The window's controls.
class Choices : public obol::ObolChoices {
public:
    QString od, dd, odP, ddP, zbir = QStringLiteral("4"), caption;
    bool check3 = false, aktivni = false;
    obol::Level lvl = obol::Level::Analiticno;
    QStringList shownOd;  // every text the driver put into datumod
    int kreirajNalogeCalls = 0;
    QString datumod() const override { return od; }
    QString datumdo() const override { return dd; }
    void setDatumod(const QString &t) override { od = t; shownOd << t; }
    void setDatumdo(const QString &t) override { dd = t; }
    QString datumodP() const override { return odP; }
    QString datumdop() const override { return ddP; }
    bool primerjava() const override { return check3; }
    obol::Level level() const override { return lvl; }
    QString nzbir() const override { return zbir; }
    bool samoAktivni() const override { return aktivni; }
    void kreirajNaloge() override { ++kreirajNalogeCalls; }
    void setCaption(const QString &t) override { caption = t; }
};

// The firm as the statement windows open it: the clock on 20.05.2012, the period of 2012, a
// Windows folder of its own and the test's prompter.
struct WindowFirm : Firm {
    WindowFirm()
    {
        vb::setClockForTesting(QDateTime(QDate(2012, 5, 20), QTime(10, 0)));
        sql("ZEV.MDB", "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2012-01-01','2012-12-31')");
    }
    ~WindowFirm() { vb::setClockForTesting(QDateTime()); }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

} // namespace oboltest
