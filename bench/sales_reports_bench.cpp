// The sales and stock reports on a stock database with a year of about 200,000 sales item lines
// (the demo generator's size option):
//   (a) "POR_IZDREKAP": its page source (the warehouses of the documents) and, per warehouse,
//       the item lines with their document and its per-document sums, as the report printer
//       opens them (the definition's SQL with the request's parameters, through the Jet
//       translator), against the same selection written as plain SQLite SQL;
//   (b) "POR_invlista2": the warehouses and, per warehouse, the stock and value per article on
//       a day, likewise.
// Each comparison reports both times measured in the same run, their ratio and the peak
// resident memory of the program's side. Every iteration compares every field of every row the
// sides read (the page source's rows among them, each before its page's rows), in their order.
// Recorded (8 cores, shared with other builds and benchmarks, load 3-4), 3 runs each:
// (a) 1.52 s against 1.45 s bare, ratio 1.04-1.07, peak 196 MB (before computed texts, such as
// the article's and the partner's name looked up per line and the document's key, were shared
// between rows: 1.56-1.62 s against 1.37-1.43 s, ratio 1.10-1.14, peak 192 MB).
// 13 December 2026 evening (load 8-9, five runs): (a) ratio 0.77-0.97 (median 0.95), peak 156 MB
// once the partner's and the article's names (columns declared 50 long) were kept once per
// distinct value instead of a text per line (178 MB before).
// Later the same evening (load 6-9, five runs, alternating with the build before): (a) ratio
// 0.88-0.96 (median 0.91), peak 78 MB, once a result's cell was kept in 9 bytes (its type and 8
// bytes of value) and its value made when read; the build before 0.89-1.19 (median 1.00), 156 MB.
// 15 December 2026: the peak had come to 107 MB. Measured at points of one run (VmRSS and VmHWM
// of /proc/self/status): 30 MB before any side runs (Qt, the program's code); the bare side with
// SQLite's defaults peaks at 39 MB and leaves 3 MB of its heap; the program's side then takes
// 47 MB of its own (the 200,784 rows' cells, 32 MB in blocks, the 100,000 documents' keys, SQLite's
// sorter and caches) and 28 MB of the firm's file's pages mapped by its connection (`mapped_MB`);
// the bare side through the map adds 29 MB of pages of its own, taken off the peak. Later runs of
// the program's side fit in what the process already holds, so its peak is what it holds when it
// starts. The digests of both sides are made as the rows go and keep none. So the 29 MB over the
// 78 MB of 13 December are the file's pages the program's connection reads through SQLite's memory
// map (since 14 December); without the map one run peaked at 82 MB (and took 1.12 of the bare
// time against 1.03 with it). Those pages are the system's file cache, kept by the system as well
// when a connection reads without the map, only not counted in the process then: `own_peak_MB`
// gives the peak without the pages the program had mapped when its run began. Five runs at load
// 6-16 (13:36-13:41 UTC): ratio 1.02 (0.91-1.11), 0.97 (0.94-1.28) against the mapped bare
// side; peak 108 MB (108.2-108.4), own 80 MB (79.9-80.1), mapped 28 MB. The goal of 98 MB is
// met by the program's own memory and missed by the process's resident total.
// Run: ninja -C build sales_reports_bench && ./build/bench/sales_reports_bench
// The demo firm is written once to $TMPDIR/zev-sales-bench and kept for later runs.
#include "core/globals.h"
#include "core/inifile.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "report/handover.h"
#include "report/sqlsource.h"
#include "sales_reports/invliste.h"
#include "sales_reports/rekapizd.h"
#include "support/bare.h"
#include "support/rowwalk.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kYear = 2025;

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-sales-bench"), kYear, 3000, 200000);
    return dir;
}

QString file(const char *name) { return folder() + QLatin1Char('/') + QString::fromLatin1(name); }

void openFirm()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto &c = core::connections();
    c.cnGax = db::Connection::create();
    c.cnGax->Open(benchsupport::jet(file("GAX.MDB")));
    core::settings().reportsFolder = QStringLiteral(ZEV_SOURCE_DIR "/data/reports/");
}

// ---- the program's side: the definition's queries as the report printer opens them ----

QString definitionSql(const QString &name, int slot)
{
    const QString path = core::settings().reportsFolder + name + QStringLiteral(".INI");
    QString sql;
    for (int j = 1;; ++j) {
        const QString piece = core::ReadIni(QStringLiteral("RS"), QStringLiteral("SQL%1%2").arg(slot).arg(j), path);
        if (piece.isEmpty())
            break;
        sql += piece + QLatin1Char(' ');
    }
    report::PARAMETRIVSQL(sql);
    return sql;
}

std::shared_ptr<db::Recordset> open(const QString &sql, const std::shared_ptr<db::Connection> &cn)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return rs;
}

// A page per loop row: the parameter the definition's PARSET sets from the row, then its data;
// every field of the page's row and of its data rows, in their order.
benchsupport::Rows runLoop(const QString &name, int param, const char *field, const std::shared_ptr<db::Connection> &dataCn)
{
    auto pages = open(definitionSql(name, 0), core::connections().cnGax);
    benchsupport::Rows rows;
    if (pages->RecordCount() == 0)
        return rows;
    const QString sort = core::ReadIni(QStringLiteral("RS"), QStringLiteral("RSSORT1"),
                                       core::settings().reportsFolder + name + QStringLiteral(".INI"));
    const int pageFields = pages->Fields().Count();
    for (pages->MoveFirst(); !pages->EOF(); pages->MoveNext()) {
        for (int i = 0; i < pageFields; ++i)
            benchsupport::addValue(rows, pages->fieldValue(i));
        rows.endRow();
        report::handover().reportParams[size_t(param)] = pages->Fields(QString::fromLatin1(field)).Value();
        auto rs = open(definitionSql(name, 1), dataCn);
        if (!sort.isEmpty()) {
            QString s = sort;
            report::PARAMETRIVSQL(s);
            rs->setSort(s);
        }
        benchsupport::layerRows(*rs, rows);
    }
    return rows;
}

void recapRequest()
{
    sales_reports::RekapInput in;
    in.datumod = QStringLiteral("01.01.2025");
    in.datumdo = QStringLiteral("31.12.2025");
    report::handover().reportParams = sales_reports::buildRekap(in).params;
}

void stockRequest()
{
    sales_reports::InvlisteInput in;
    in.dan = QStringLiteral("31.12.2025");
    in.byName = false;
    in.byCode = true;
    report::handover().reportParams = sales_reports::buildInvliste(in).params;
}

// ---- bare SQLite: the same selections written for SQLite ----

// The stock database with the partners attached; `mapped`: SQLite reads the files through its
// memory map.
sqlite3 *bare(bool mapped)
{
    static sqlite3 *handles[2] = {};
    sqlite3 *&h = handles[mapped ? 1 : 0];
    if (!h) {
        h = benchsupport::openBare(file("GAX.MDB"), mapped);
        const QString sql = QStringLiteral("ATTACH '%1' AS part").arg(file("PARTNER.MDB"));
        sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    return h;
}

// Every field of the statement's rows into `rows`, in their order.
void bareRows(benchsupport::Rows &rows, sqlite3 *db, const char *sql, const std::vector<QByteArray> &params = {})
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, int(i + 1), params[i].constData(), int(params[i].size()), SQLITE_TRANSIENT);
    benchsupport::stepRows(st, rows);
    sqlite3_finalize(st);
}

// A page per row of the page source: its row, then the rows of `dataSql` with the page's first
// field (the warehouse) as its parameter.
benchsupport::Rows bareLoop(sqlite3 *db, const char *pagesSql, const char *dataSql)
{
    benchsupport::Rows rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, pagesSql, -1, &st, nullptr);
    benchsupport::stepRows(st, rows, [&] {
        bareRows(rows, db, dataSql, {QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))});
    });
    sqlite3_finalize(st);
    return rows;
}

#define RECAP_DOCS                                                                                                   \
    "ifnull(status,'')<>'S' AND (sifradok='IZD' OR substr(sifradok,1,1)='B') AND datumdok>='2025-01-01' AND "     \
    "datumdok<'2026-01-01'"

benchsupport::Rows bareRecap(bool mapped)
{
    // Each warehouse's page row, then its item lines.
    return bareLoop(bare(mapped),
                    "SELECT DISTINCT ifnull(SKL,''), (SELECT Opis FROM sifsklad s WHERE s.Skl=gladok.SKL) FROM gladok"
                    " WHERE " RECAP_DOCS " ORDER BY 1",
                    "SELECT d.s, d.n, d.DATUMDOK, d.SKL, d.idepa, d.nalog, d.PORABA, d.NAZIV, d.v1, d.v2, d.v3, d.k,"
                    " p.ident, (SELECT Naziv FROM katalog k WHERE k.Ident=p.ident), p.KOLICINA, p.KOLICINA*p.VPCENA,"
                    " p.KOLICINA*p.POPCENA, p.KOLICINA*(p.VPCENA-p.POPCENA)"
                    " FROM (SELECT DISTINCT SIFRADOK AS s, stevdok AS n, DATUMDOK, SKL, idepa, nalog, PORABA,"
                    " (SELECT naziv FROM part.PARTNER x WHERE x.idepa=g.idepa) AS NAZIV,"
                    " (SELECT SUM(KOLICINA*VPCENA) FROM promet p WHERE p.SIFRADOK=g.SIFRADOK AND p.stevdok=g.stevdok) AS v1,"
                    " (SELECT SUM(KOLICINA*POPCENA) FROM promet p WHERE p.SIFRADOK=g.SIFRADOK AND p.stevdok=g.stevdok) AS v2,"
                    " (SELECT SUM(KOLICINA*(VPCENA-POPCENA)) FROM promet p WHERE p.SIFRADOK=g.SIFRADOK AND p.stevdok=g.stevdok) AS v3,"
                    " SIFRADOK || '/' || stevdok AS k"
                    " FROM gladok g WHERE " RECAP_DOCS " AND ifnull(SKL,'')=?1) d"
                    " JOIN promet p ON p.SIFRADOK=d.s AND p.stevdok=d.n ORDER BY d.DATUMDOK, d.s, d.n");
}

benchsupport::Rows bareStock(bool mapped)
{
    return bareLoop(bare(mapped), "SELECT Skl, Opis FROM sifsklad ORDER BY Skl",
                    "SELECT k.Ident, k.Naziv, k.Klas, k.Emer, z.q, z.v, CASE WHEN z.q=0 THEN 0 ELSE z.v/z.q END"
                    " FROM katalog k JOIN (SELECT ident, SUM(CASE WHEN SIFRADOK IN ('ZAC','PRE') THEN KOLICINA"
                    " ELSE -KOLICINA END) AS q, SUM(CASE WHEN SIFRADOK IN ('ZAC','PRE') THEN KOLICINA*POPCENA"
                    " ELSE -KOLICINA*POPCENA END) AS v FROM promet WHERE ifnull(status,'')<>'S' AND"
                    " DATUMDOK<'2026-01-01' AND SKL=?1 GROUP BY ident) z ON k.Ident=z.ident ORDER BY k.Ident");
}

// The three sides timed in the same run (the bare one with SQLite's own reads and through its
// memory map); every iteration compares every field of every row of the three, in their order.
template <typename Bare, typename Build>
void compare(benchmark::State &state, Bare bareWork, Build build)
{
    openFirm();
    long long rows = 0;
    benchsupport::compareMapped(state, [&] { return bareWork(false); }, [&] { return bareWork(true); },
                                [&] {
                                    auto r = build();
                                    rows = r.rows;
                                    return r;
                                });
    state.counters["rows"] = double(rows);
}

void BM_Recapitulation(benchmark::State &state)
{
    compare(state, [](bool mapped) { return bareRecap(mapped); },
            [] {
                recapRequest();
                return runLoop(QStringLiteral("POR_IZDREKAP"), 5, "SSKL", core::connections().cnGax);
            });
}

void BM_StockList(benchmark::State &state)
{
    compare(state, [](bool mapped) { return bareStock(mapped); },
            [] {
                stockRequest();
                return runLoop(QStringLiteral("POR_invlista2"), 8, "Skl", core::connections().cnGax);
            });
}


} // namespace

BENCHMARK(BM_Recapitulation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
