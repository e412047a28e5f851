// The partner desk on a large firm: 20,000 partners, 1,000,000 ledger postings.
//   (a) "Brisanje neaktivnih": the codes in use read from the ledger and the sales database,
//       then the walk of the list that deletes the others; against the same DISTINCT reads and
//       deletes done with bare sqlite3_* calls (its reads with SQLite's defaults and through its
//       memory map); after every run the partners left in the file are compared, row by row.
//   (b) the partner list's opening ("SELECT * FROM PARTNER " into the client recordset) against
//       a bare read of the same rows; every field of every row of both is compared in every
//       iteration, read once the times are taken.
//   (c) one save of a new partner (the check, the numbering and the write): time only.
// Each case reports the layer's time, the bare time, their ratio and the peak resident memory.
// Recorded (8 cores, shared with other builds and benchmarks, load 2-8), medians of 25-40 runs:
// (a) 68-79 ms against 61-71 ms bare, ratio 1.11 (four alternating series of ten: 1.11 against
// 1.25 for the layer before in the same runs), peak 84 MB. The list's rows now carry their
// rowid (PARTNER has no primary key): each delete finds its row at that rowid, still only while
// the row holds the values it was read with (so a row another user changed is still not
// deleted), instead of looking it up by every column but the long texts; the texts of a write
// are bound from one buffer without SQLite's copy, its Nulls not bound at all.
// Recorded before: 95-117 ms against 73-96 ms bare, ratio 1.18-1.27 (median of the series
// 1.25); before the write statements were kept per shape and the row identities worked out
// once per result, 184 ms against 68 ms, ratio 2.7; before the deletes shared one transaction,
// 9.5 s against 7.0 s, ratio 1.5. The reading of the codes in use takes what the bare reads take
// (about 55 ms, nearly all of it SQLite's DISTINCT over the million postings); what is left
// above the bare time is in the deletes: the check of the row's values, and the walk's copies
// of the view's row numbers as rows leave it. The bare deletes by the code (a unique index).
// (b) with the rowid read beside the rows: 36 ms, as without it.
// On 13 December 2026 in the afternoon (8 cores, load under 1) the case gave 1.23-1.42 (median
// 1.31) for this build and for the morning's alike, and 1.06-1.13 with the bare side run first:
// the side that goes first in an iteration reads the ledger's postings a good deal slower. The
// two now take turns over four iterations, each side's time its mean: eight runs 1.12-1.18
// (median 1.15), 68-71 ms against 59-62 ms bare, peak 80-88 MB.
// 13 December 2026 evening, eight iterations (a single run of four ranged 0.65-1.38): six runs at
// load 10 gave 1.11-1.35 (median 1.27). The codes in use are read in the bare time; the deletes
// take about 1.4 times the bare ones, each checking that its row still holds every value it was
// read with where the bare side deletes by the unique code.
// 13 December 2026, 21:44 UTC, ten runs at load 3-9: 1.06-1.28 (median 1.11), the deletes 31-39 ms
// against 17-25 ms bare (layer_delete_s, bare_delete_s: the walk and its deletes, apart from the
// reads). A delete now reads the row's cells where they stand, and compares its texts byte for
// byte before it compares them by their collation (the same rows match, fewer calls of the
// collation). Most of what the deletes take above the bare ones is SQLite comparing the 38
// columns of a partner with the values read (about 2 microseconds a row, measured with bare
// sqlite3_* calls on the same file): the price of never deleting a row another user changed.
// Run: ninja -C build partners_bench && ./build/bench/partners_bench
#include "core/globals.h"
#include "lib/freshdb.h"
#include "lib/sqlitefile.h"
#include "partners/maintenance.h"
#include "partners/numbering.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteext.h"
#include "support/bare.h"
#include "support/measure.h"
#include "support/rowwalk.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace {

constexpr int kPartners = 20000;
constexpr int kPostings = 1000000;

QString folder()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/zev-partners-bench");
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString code(int i)
{
    return QString::number(100000 + i);
}

void exec(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The master files, made once: the partner, ledger and sales databases.
void makeMaster()
{
    const QString partner = folder() + QStringLiteral("/PARTNER0.MDB");
    if (QFile::exists(partner))
        return;
    const QDateTime created(QDate(2012, 1, 2), QTime(8, 0));
    demo::createDatabase(partner, demo::Schema::Partners, created);
    demo::createDatabase(folder() + QStringLiteral("/GK.MDB"), demo::Schema::Ledger, created);
    demo::createDatabase(folder() + QStringLiteral("/GAX.MDB"), demo::Schema::Stock, created);
    sqlite3 *db = nullptr;
    sqlite3_open(partner.toUtf8().constData(), &db);
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO PARTNER (Idepa, naziv, ulica, posta, kraj, davst, Zavezanec, Skupina, opis) "
                           "VALUES (?,?,?,?,?,?,-1,'KUP',?)", -1, &st, nullptr);
    for (int i = 0; i < kPartners; ++i) {
        const QByteArray c = code(i).toUtf8();
        const QByteArray n = QStringLiteral("Partner številka %1 d.o.o.").arg(i).toUtf8();
        sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "Cesta 1", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "3000", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, "Celje", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, "SI12345678", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, "Opis partnerja v dveh\r\nvrsticah.", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "INSERT INTO PARTSKUP (skup, opis, zadnji) VALUES ('KUP','Kupci','100000'); COMMIT;");
    sqlite3_close(db);

    // Postings on 70 % of the partners; documents and invoices name a few more.
    sqlite3_open((folder() + QStringLiteral("/GK.MDB")).toUtf8().constData(), &db);
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
    sqlite3_prepare_v2(db, "INSERT INTO PROMET (konto, idepa, opis, sitdebet, sitkredit) VALUES ('1200',?,'Račun',1000,0)",
                       -1, &st, nullptr);
    unsigned seed = 7;
    for (int i = 0; i < kPostings; ++i) {
        seed = seed * 1103515245u + 12345u;
        const QByteArray c = code(static_cast<int>((seed >> 8) % (kPartners * 7 / 10))).toUtf8();
        sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT;");
    sqlite3_close(db);
    sqlite3_open((folder() + QStringLiteral("/GAX.MDB")).toUtf8().constData(), &db);
    exec(db, "BEGIN;");
    for (int i = 0; i < 1000; ++i) {
        const QString q = QStringLiteral("INSERT INTO gladok (stevdok, idepa, prevoznik) VALUES (%1,'%2','%3');"
                                         "INSERT INTO racuni (kupec, referent) VALUES ('%4', NULL);")
                              .arg(i)
                              .arg(code(14000 + i))
                              .arg(code(15000 + i % 100))
                              .arg(code(16000 + i));
        exec(db, q.toUtf8().constData());
    }
    exec(db, "COMMIT;");
    sqlite3_close(db);
}

QString freshPartnerCopy()
{
    const QString f = folder() + QStringLiteral("/PARTNER.MDB");
    QFile::remove(f);
    QFile::copy(folder() + QStringLiteral("/PARTNER0.MDB"), f);
    return f;
}

QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void openConnections(const QString &partner)
{
    auto &c = core::connections();
    c.cnPart = db::Connection::create();
    c.cnPart->Open(jet(partner));
    core::settings().gkConnStr = jet(folder() + QStringLiteral("/GK.MDB"));
    core::settings().gaxConnStr = jet(folder() + QStringLiteral("/GAX.MDB"));
}

void closeConnections()
{
    auto &c = core::connections();
    if (c.cnPart)
        c.cnPart->Close();
    c.cnPart.reset();
}

// The partner list as its window opens it.
std::shared_ptr<db::Recordset> partnerList()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT * FROM PARTNER "), core::connections().cnPart, db::adOpenStatic, db::adLockOptimistic,
             db::adCmdText);
    return rs;
}

// What a side of the inactive run did: its time and the partners it deleted.
struct Deleted {
    double seconds = 0;
    double deleting = 0; // of which the walk of the list and its deletes
    int partners = 0;
};

// The partners a run left in the file, in the file's order: every code, with its name.
benchsupport::Rows partnersLeft(const QString &partner)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(partner.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const benchsupport::Rows r = benchsupport::bareRows(db, "SELECT Idepa, naziv FROM PARTNER ORDER BY rowid");
    sqlite3_close(db);
    return r;
}

// The bare form: the same DISTINCT reads into a set, then one DELETE per inactive code, all in
// one transaction; its reads with SQLite's defaults or through its memory map.
Deleted bareInactive(const QString &partner, bool mapped)
{
    const auto t0 = std::chrono::steady_clock::now();
    QSet<QString> active;
    auto read = [&](const QString &file, const char *sql) {
        sqlite3 *db = benchsupport::openBare(file, mapped);
        db::registerSqliteExtensions(db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char *t = sqlite3_column_text(st, 0))
                active.insert(partners::codeKey(QString::fromUtf8(reinterpret_cast<const char *>(t))));
        sqlite3_finalize(st);
        sqlite3_close(db);
    };
    read(folder() + QStringLiteral("/GK.MDB"), "SELECT DISTINCT idepa FROM promet");
    read(folder() + QStringLiteral("/GAX.MDB"), "SELECT DISTINCT idepa FROM gladok");
    read(folder() + QStringLiteral("/GAX.MDB"), "SELECT DISTINCT prevoznik FROM gladok");
    read(folder() + QStringLiteral("/GAX.MDB"), "SELECT DISTINCT kupec FROM racuni");
    read(folder() + QStringLiteral("/GAX.MDB"), "SELECT DISTINCT referent FROM racuni");
    const auto t1 = std::chrono::steady_clock::now();
    sqlite3 *db = nullptr;
    sqlite3_open(partner.toUtf8().constData(), &db);
    db::registerSqliteExtensions(db);
    sqlite3_stmt *all = nullptr, *del = nullptr;
    sqlite3_prepare_v2(db, "SELECT Idepa FROM PARTNER", -1, &all, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM PARTNER WHERE Idepa=?", -1, &del, nullptr);
    QStringList gone;
    while (sqlite3_step(all) == SQLITE_ROW)
        if (const unsigned char *t = sqlite3_column_text(all, 0)) {
            const QString c = QString::fromUtf8(reinterpret_cast<const char *>(t));
            if (!c.isEmpty() && !active.contains(partners::codeKey(c)))
                gone << c;
        }
    sqlite3_finalize(all);
    exec(db, "BEGIN");
    for (const QString &c : gone) {
        const QByteArray b = c.toUtf8();
        sqlite3_bind_text(del, 1, b.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(del);
        sqlite3_reset(del);
    }
    sqlite3_finalize(del);
    exec(db, "COMMIT");
    const int deleted = sqlite3_total_changes(db);
    sqlite3_close(db);
    return {seconds(t0), seconds(t1), deleted};
}

void BM_InactiveRun(benchmark::State &state)
{
    makeMaster();
    benchsupport::resetPeakMemory();
    // The side that runs first in an iteration reads the ledger's million postings a good deal
    // slower than the sides after it (about a fifth on this machine): the three (the layer, the
    // bare side with SQLite's defaults and the one reading through its memory map) take turns at
    // going first, and each side's time is its mean over the iterations. After every run the
    // partners left are compared with the layer's, row by row in the file's order.
    double layer = 0, layerDeleting = 0;
    double bare[2] = {}, bareDeleting[2] = {};
    double layerCpu = 0, bareCpu[2] = {};
    double peak = 0;
    int deleted = 0;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchsupport::Rows layerLeft;
        const auto layerRun = [&] {
            const QString partner = freshPartnerCopy();
            // The peak is the layer's own: the bare side's mapped pages are no part of it.
            benchsupport::resetPeakMemory();
            openConnections(partner);
            auto rs = partnerList();
            state.ResumeTiming();
            const benchsupport::CpuMark c0 = benchsupport::CpuMark::now();
            const auto t0 = std::chrono::steady_clock::now();
            QSet<QString> active;
            auto gk = db::Connection::create();
            gk->Open(core::settings().gkConnStr);
            partners::addLedgerCodes(*gk, active);
            auto gax = db::Connection::create();
            gax->Open(core::settings().gaxConnStr);
            partners::addSalesCodes(*gax, active);
            const auto t1 = std::chrono::steady_clock::now();
            deleted = partners::deleteInactive(*rs, active);
            layerDeleting += seconds(t1);
            gk->Close();
            gax->Close();
            layer += seconds(t0);
            layerCpu += benchsupport::CpuMark::now().cpu - c0.cpu;
            state.PauseTiming();
            peak = std::max(peak, benchsupport::peakMegabytes());
            rs->Close();
            closeConnections();
            layerLeft = partnersLeft(partner);
        };
        std::optional<benchsupport::Rows> bareLeft[2];
        int bareDeleted[2] = {};
        const auto bareRun = [&](int mapped) {
            const QString partner = freshPartnerCopy();
            const benchsupport::CpuMark c0 = benchsupport::CpuMark::now();
            const Deleted d = bareInactive(partner, mapped == 1);
            bareCpu[mapped] += benchsupport::CpuMark::now().cpu - c0.cpu;
            bare[mapped] += d.seconds;
            bareDeleting[mapped] += d.deleting;
            bareDeleted[mapped] = d.partners;
            bareLeft[mapped] = partnersLeft(partner);
        };
        for (int k = 0; k < 3; ++k) {
            const int side = (turn + k) % 3;
            if (side == 0)
                layerRun();
            else
                bareRun(side - 1);
        }
        turn = (turn + 1) % 3;
        for (int mapped = 0; mapped < 2; ++mapped) {
            benchsupport::requireSame(bareDeleted[mapped], deleted, "partners deleted");
            benchsupport::requireSame(*bareLeft[mapped], layerLeft, "partners left");
        }
        state.ResumeTiming();
    }
    const double it = double(state.iterations());
    state.counters["layer_s"] = layer / it;
    state.counters["bare_s"] = bare[0] / it;
    state.counters["bare_mmap_s"] = bare[1] / it;
    state.counters["ratio"] = bare[0] > 0 ? layer / bare[0] : 0;
    state.counters["ratio_mmap"] = bare[1] > 0 ? layer / bare[1] : 0;
    state.counters["cpu_ratio"] = bareCpu[0] > 0 ? layerCpu / bareCpu[0] : 0;
    state.counters["cpu_ratio_mmap"] = bareCpu[1] > 0 ? layerCpu / bareCpu[1] : 0;
    state.counters["layer_delete_s"] = layerDeleting / it;
    state.counters["bare_delete_s"] = bareDeleting[0] / it;
    state.counters["deleted"] = deleted;
    state.counters["peak_MB"] = peak;
}

void BM_ListOpen(benchmark::State &state)
{
    makeMaster();
    benchsupport::resetPeakMemory();
    const QString partner = freshPartnerCopy();
    openConnections(partner);
    double layer = 0, bare = 0;
    const auto layerSide = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        auto rs = partnerList();
        benchmark::DoNotOptimize(rs->RecordCount());
        layer += seconds(t0);
        // Every field of every row, read once the time is taken.
        const benchsupport::Rows rows = benchsupport::layerRows(*rs);
        rs->Close();
        return rows;
    };
    const auto bareSide = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(partner.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        db::registerSqliteExtensions(db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM PARTNER", -1, &st, nullptr);
        std::vector<QVariant> cells;
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (const unsigned char *t = sqlite3_column_text(st, c))
                    cells.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(t)));
                else
                    cells.emplace_back();
            }
        }
        sqlite3_finalize(st);
        bare += seconds(t0);
        benchmark::DoNotOptimize(rows);
        // The same rows again, every field, once the time is taken.
        const benchsupport::Rows read = benchsupport::bareRows(db, "SELECT * FROM PARTNER");
        sqlite3_close(db);
        return read;
    };
    bool bareFirst = true;
    for (auto _ : state) {
        benchsupport::Rows layerRows, bareRows;
        if (bareFirst) {
            bareRows = bareSide();
            layerRows = layerSide();
        } else {
            layerRows = layerSide();
            bareRows = bareSide();
        }
        bareFirst = !bareFirst;
        benchsupport::requireSame(bareRows, layerRows, "rows");
    }
    layer /= double(state.iterations());
    bare /= double(state.iterations());
    closeConnections();
    state.counters["layer_s"] = layer;
    state.counters["bare_s"] = bare;
    state.counters["ratio"] = bare > 0 ? layer / bare : 0;
    benchsupport::reportPeak(state);
}

void BM_SaveNewPartner(benchmark::State &state)
{
    makeMaster();
    benchsupport::resetPeakMemory();
    const QString partner = freshPartnerCopy();
    openConnections(partner);
    auto rs = partnerList();
    for (auto _ : state) {
        rs->AddNew();
        rs->Fields(QStringLiteral("Idepa")).setValue(vb::Variant(partners::kAutoCode));
        rs->Fields(QStringLiteral("naziv")).setValue(vb::Variant(QStringLiteral("Nov partner")));
        rs->Fields(QStringLiteral("Skupina")).setValue(vb::Variant(QStringLiteral("KUP")));
        if (!partners::kontrola(*rs, QStringLiteral("KUP"), partners::kAutoCode, true))
            state.SkipWithError("check refused");
        rs->UpdateBatch();
    }
    rs->Close();
    closeConnections();
    benchsupport::reportPeak(state);
}

} // namespace

BENCHMARK(BM_InactiveRun)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOpen)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNewPartner)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
